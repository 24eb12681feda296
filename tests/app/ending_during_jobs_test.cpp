// ctest-labels: app db edges
#include "ending_during_jobs_cases.h"

namespace ending_during_jobs_cases {
// The Sqlite cases take every job from AllJobs(), and each job is run twice: once ended by Signal
// and once by Close.
INSTANTIATE_TEST_SUITE_P(Sqlite, EndingDuringJobs,
                         testing::Combine(testing::Values(TestEngine::Sqlite), AllJobs(),
                                          testing::Values(EndWay::Signal, EndWay::Close)),
                         CaseName);
}  // namespace ending_during_jobs_cases
