// ctest-labels: maintenance issueattr issuejobs edges
#include "refused_write_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, RefusedWrite, testing::Values(TestEngine::Sqlite));
