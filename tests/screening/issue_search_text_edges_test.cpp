// ctest-labels: issuesearch edges
// The name box of the issue search keeps what it draws, as every box of free text does: a line
// end comes in as a blank, and a NUL or a text it cannot hold whole is refused and told once.
#include <QTest>

#include "issue_search_fixture.h"
#include "support/paste_ways.h"
#include "support/virtual_display.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, IssueSearchTest, testing::Values(TestEngine::Sqlite));

TEST_P(IssueSearchTest, TheNameBoxKeepsWhatItDraws) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    IssueSearchWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&IssueSearchWindow()));
    QLineEdit* name = Box("TXT_Name");
    name->setEnabled(true);
    ScriptedSink sink;
    ExpectEveryWayKeepsWhatItDraws(name, QStringLiteral("銘柄"), false, sink);
    IssueSearchWindow().hide();
}
