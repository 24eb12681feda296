// ctest-labels: datatable edges pg
// The data table at the edges of what it stores, on PostgreSQL.
#include "data_table_edges_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, DataTableTest, testing::Values(TestEngine::Postgres));
