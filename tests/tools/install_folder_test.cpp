// ctest-labels: tools edges
#include "install_folder_cases.h"

namespace install_folder_cases {
// Runs the InstallFolder cases on SQLite, where create makes a missing folder.
INSTANTIATE_TEST_SUITE_P(Sqlite, InstallFolder, testing::Values(TestEngine::Sqlite));
}
