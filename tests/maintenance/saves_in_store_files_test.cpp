// ctest-labels: maintenance issuejobs edges
#include "saves_in_store_files_cases.h"

namespace saves_in_store_files_cases {
INSTANTIATE_TEST_SUITE_P(Sqlite, SavesInStoreFiles, testing::Values(TestEngine::Sqlite));
}  // namespace saves_in_store_files_cases
