// ctest-labels: maintenance issueattr edges pg
#include "issue_edit_texts_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, IssueAttributes, testing::Values(TestEngine::Postgres));
