// ctest-labels: issueattr edges pg
#include "watch_paste_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, WatchPaste, testing::Values(TestEngine::Postgres));
