// ctest-labels: tools pg edges
#include "install_folder_cases.h"

namespace install_folder_cases {
INSTANTIATE_TEST_SUITE_P(Postgres, InstallFolder, testing::Values(TestEngine::Postgres));
}
