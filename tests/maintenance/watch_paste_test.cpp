// ctest-labels: issueattr edges
#include "watch_paste_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, WatchPaste, testing::Values(TestEngine::Sqlite));
