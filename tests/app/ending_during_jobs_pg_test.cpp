// ctest-labels: app db edges pg
#include "ending_during_jobs_cases.h"

namespace ending_during_jobs_cases {
// The Postgres cases are limited to the jobs from JobsThatWrite(), and each job is run twice: once
// ended by Signal and once by Close.
INSTANTIATE_TEST_SUITE_P(Postgres, EndingDuringJobs,
                         testing::Combine(testing::Values(TestEngine::Postgres),
                                          testing::ValuesIn(JobsThatWrite()),
                                          testing::Values(EndWay::Signal, EndWay::Close)),
                         CaseName);
}  // namespace ending_during_jobs_cases
