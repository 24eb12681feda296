// ctest-labels: maintenance issueattr edges
// The name and the memo of the issue attribute window keep what they draw, by every way a text
// comes: a text they cannot hold whole is refused whole and told once, a NUL likewise, and a
// line end comes in as the blank they draw for it. A NUL they show from a store is named once
// before anything is written.
#include <QClipboard>
#include <QGuiApplication>

#include "issue_edit_window_fixture.h"
#include "support/paste_ways.h"
#include "support/virtual_display.h"

namespace {

const QString kNul(QChar(u'\0'));

}  // namespace

// 32,766 "a" and a pair of halves once landed cut between the halves, and the row and
// "memo.ini" kept a "?" the user never typed.
TEST_P(IssueAttributes, TheNameAndMemoBoxesKeepWhatTheyDraw) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    ASSERT_NE(Open(5, 5), nullptr);
    ScriptedSink sink;
    for (const char* name : {"TXT_銘柄名", "TXT_メモ"}) {
        SCOPED_TRACE(name);
        QLineEdit* box = Get<QLineEdit>(name);
        ExpectEveryWayKeepsWhatItDraws(box, box->text(), false, sink);
    }
}

// A NUL shown from a store is refused at 適用 by the box's check, once, with the NUL selected:
// nothing reaches the row or the store, and the statement layer never sees it.
TEST_P(IssueAttributes, ANulInTheNameOrMemoIsNamedOnceBeforeAnythingIsWritten) {
    const std::string id = "1301211";
    TextStores().MemoText = id + "\told memo\r\n";
    ASSERT_NE(Open(5, 5), nullptr);
    const std::vector<std::string> row = Stored(id);
    for (const char* name : {"TXT_銘柄名", "TXT_メモ"}) {
        SCOPED_TRACE(name);
        QLineEdit* box = Get<QLineEdit>(name);
        const QString before = box->text();
        box->setText(QStringLiteral("ab") + kNul + QStringLiteral("c"));
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kNulCharacterMessage);
        Press("CMD_適用");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
        EXPECT_EQ(box->selectedText(), kNul);
        EXPECT_EQ(Stored(id), row);
        EXPECT_EQ(FindMemo(id), "old memo");
        box->setText(before);
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, IssueAttributes, testing::Values(TestEngine::Sqlite));
