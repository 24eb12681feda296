// ctest-labels: maintenance issuejobs edges pg
#include "saves_in_store_files_cases.h"

namespace saves_in_store_files_cases {
INSTANTIATE_TEST_SUITE_P(Postgres, SavesInStoreFiles, testing::Values(TestEngine::Postgres));
}  // namespace saves_in_store_files_cases
