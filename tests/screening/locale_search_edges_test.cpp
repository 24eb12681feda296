// ctest-labels: edges locale
#include "locale_search_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LocaleSearch, testing::Values(TestEngine::Sqlite));
