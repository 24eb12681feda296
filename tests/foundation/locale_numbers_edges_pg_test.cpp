// ctest-labels: db edges locale pg
#include "foundation/locale_numbers_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, LocaleNumbers, testing::Values(TestEngine::Postgres));
