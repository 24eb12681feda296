// ctest-labels: lineedit charts edges
#include "line_save_elsewhere_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LineSaveElsewhere, testing::Values(TestEngine::Sqlite));
