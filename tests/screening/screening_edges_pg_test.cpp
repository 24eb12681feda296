// ctest-labels: edges pg
#include "screening_edges_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, ScreeningEdgesTest, testing::Values(TestEngine::Postgres));
