// ctest-labels: maintenance issuejobs edges
#include "issue_jobs_elsewhere_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, IssueJobsElsewhere, testing::Values(TestEngine::Sqlite));
