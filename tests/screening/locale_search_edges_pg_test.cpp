// ctest-labels: edges locale pg
#include "locale_search_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, LocaleSearch, testing::Values(TestEngine::Postgres));
