// ctest-labels: edges
#include "stores_after_any_end_cases.h"

namespace stores_after_any_end_cases {
// Runs every StoresAfterAnyEnd test once per case from AllCases(), always on the Sqlite engine,
// with CaseName naming each run.
INSTANTIATE_TEST_SUITE_P(Sqlite, StoresAfterAnyEnd,
                         testing::Combine(testing::Values(TestEngine::Sqlite), AllCases()),
                         CaseName);
}  // namespace stores_after_any_end_cases
