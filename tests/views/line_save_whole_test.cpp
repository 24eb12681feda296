// ctest-labels: lineedit charts edges
#include "line_save_whole_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LineSaveWhole, testing::Values(TestEngine::Sqlite));
