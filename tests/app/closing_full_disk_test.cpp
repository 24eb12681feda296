// ctest-labels: app db edges
#include "closing_full_disk_cases.h"

namespace closing_full_disk_cases {
INSTANTIATE_TEST_SUITE_P(Sqlite, ClosingOnAFullDisk, testing::Values(TestEngine::Sqlite));
}  // namespace closing_full_disk_cases
