// ctest-labels: tools edges locale pg
#include "locale_install_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, LocaleInstall, testing::Values(TestEngine::Postgres));
