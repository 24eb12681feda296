// ctest-labels: db edges pg
#include "full_disk_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, FullDiskRoadTest, testing::Values(TestEngine::Postgres));
