// ctest-labels: app db edges pg
#include "closing_full_disk_cases.h"

namespace closing_full_disk_cases {
INSTANTIATE_TEST_SUITE_P(Postgres, ClosingOnAFullDisk, testing::Values(TestEngine::Postgres));
}  // namespace closing_full_disk_cases
