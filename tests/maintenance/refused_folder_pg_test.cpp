// ctest-labels: maintenance issuejobs manualanalysis edges pg
#include "refused_folder_cases.h"

namespace refused_folder_cases {
INSTANTIATE_TEST_SUITE_P(Postgres, RefusedFolder, testing::Values(TestEngine::Postgres));
}  // namespace refused_folder_cases
