// ctest-labels: maintenance issuejobs edges pg
#include "issue_jobs_elsewhere_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, IssueJobsElsewhere, testing::Values(TestEngine::Postgres));
