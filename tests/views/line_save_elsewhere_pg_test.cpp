// ctest-labels: lineedit charts edges pg
#include "line_save_elsewhere_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, LineSaveElsewhere, testing::Values(TestEngine::Postgres));
