// ctest-labels: news edges locale
#include "locale_news_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LocaleNews, testing::Values(TestEngine::Sqlite));
