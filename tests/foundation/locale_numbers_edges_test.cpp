// ctest-labels: db edges locale
#include "foundation/locale_numbers_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LocaleNumbers, testing::Values(TestEngine::Sqlite));
