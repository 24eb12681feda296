// ctest-labels: db edges
#include "foundation/deadlock_retry_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, DeadlockRetryTest, testing::Values(TestEngine::Sqlite));
