// ctest-labels: datatable edges pg
// The data table's cell editors against the window's other actions, on PostgreSQL.
#include "data_table_editor_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, DataTableTest, testing::Values(TestEngine::Postgres));
