// ctest-labels: datatable edges
// The data table's cell editors against the window's other actions, on SQLite.
#include "data_table_editor_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, DataTableTest, testing::Values(TestEngine::Sqlite));
