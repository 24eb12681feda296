// ctest-labels: edges pg
#include "stores_after_any_end_cases.h"

namespace stores_after_any_end_cases {
// Runs every StoresAfterAnyEnd test once per case from CasesAfterSaves(), always on the Postgres
// engine, with CaseName naming each run; the Sqlite suite draws its cases from AllCases() instead.
INSTANTIATE_TEST_SUITE_P(Postgres, StoresAfterAnyEnd,
                         testing::Combine(testing::Values(TestEngine::Postgres),
                                          testing::ValuesIn(CasesAfterSaves())),
                         CaseName);
}  // namespace stores_after_any_end_cases
