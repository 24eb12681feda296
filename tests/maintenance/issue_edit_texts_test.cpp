// ctest-labels: maintenance issueattr edges
#include "issue_edit_texts_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, IssueAttributes, testing::Values(TestEngine::Sqlite));
