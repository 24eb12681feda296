// ctest-labels: edges
#include "screening_edges_cases.h"

// Runs the shared screening edge cases on the SQLite engine.
INSTANTIATE_TEST_SUITE_P(Sqlite, ScreeningEdgesTest, testing::Values(TestEngine::Sqlite));
