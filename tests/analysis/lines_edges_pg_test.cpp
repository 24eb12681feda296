// ctest-labels: lines db edges pg
#include "analysis/lines_edges_cases.h"

namespace lines_edges_cases {
INSTANTIATE_TEST_SUITE_P(Postgres, LinesEdges, testing::Values(TestEngine::Postgres));
}
