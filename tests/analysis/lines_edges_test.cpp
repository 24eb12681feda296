// ctest-labels: lines db edges
#include "analysis/lines_edges_cases.h"

namespace lines_edges_cases {
INSTANTIATE_TEST_SUITE_P(Sqlite, LinesEdges, testing::Values(TestEngine::Sqlite));
}
