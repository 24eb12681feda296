// ctest-labels: news edges locale pg
#include "locale_news_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, LocaleNews, testing::Values(TestEngine::Postgres));
