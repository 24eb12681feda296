// ctest-labels: maintenance issueattr issuejobs edges pg
#include "refused_write_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, RefusedWrite, testing::Values(TestEngine::Postgres));
