// ctest-labels: maintenance issuejobs manualanalysis edges
#include "refused_folder_cases.h"

namespace refused_folder_cases {
INSTANTIATE_TEST_SUITE_P(Sqlite, RefusedFolder, testing::Values(TestEngine::Sqlite));
}  // namespace refused_folder_cases
