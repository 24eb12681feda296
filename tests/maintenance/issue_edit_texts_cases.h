#pragma once
// The name and the memo of the issue attribute window against code page 932, whose files
// ("memo.ini", and "News.txt" through the names) keep what the attribute row keeps; run on
// SQLite and on PostgreSQL.
#include <QClipboard>
#include <QGuiApplication>

#include "foundation/text_stores.h"
#include "issue_edit_window_fixture.h"
#include "platform/app_path.h"
#include "support/typed_texts.h"

// A character the files cannot keep as typed is refused at 適用 and at OK alike: nothing
// reaches the row or the store, the window stays open and the box keeps its text with that
// character selected.
TEST_P(IssueAttributes, ATypedCharacterTheFilesCannotKeepIsRefusedByName) {
    const RefusedText cases[] = {
        {"TXT_メモ", "café 😀 ₩", "é", "「é」(U+00E9)はシフトJISで保存できない文字です。"},
        {"TXT_銘柄名", "株式会社😀", "😀", "「😀」(U+1F600)はシフトJISで保存できない文字です。"},
        {"TXT_メモ", "波〜線", "〜", "「〜」(U+301C)はシフトJISで保存できない文字です。"},
        {"TXT_メモ", "目標¥100", "¥", "「¥」(U+00A5)はシフトJISで保存できない文字です。"},
    };
    const std::string id = "1301211";
    TextStores().MemoText = id + "\told memo\r\n";
    ASSERT_NE(Open(5, 5), nullptr);
    const std::vector<std::string> row = Stored(id);
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string before = TextOf(c.box);
        CommitText(Get<QLineEdit>(c.box), c.typed);
        for (const char* button : {"CMD_適用", "CMD_OK"}) {
            SCOPED_TRACE(button);
            ScriptedSink sink;
            sink.Expect(MsgKind::Warn, c.message);
            QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton);
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), 1u);
            ASSERT_NE(IssueEditWindow(), nullptr) << "the window stays open";
            EXPECT_EQ(TextOf(c.box), c.typed);
            EXPECT_EQ(Get<QLineEdit>(c.box)->selectedText().toStdString(), c.named);
            EXPECT_TRUE(Get<QLineEdit>(c.box)->hasFocus());
            EXPECT_EQ(Stored(id), row);
            EXPECT_EQ(TextStores().MemoText, id + "\told memo\r\n");
        }
        CommitText(Get<QLineEdit>(c.box), before);
    }
}

// What the files keep is stored whole, and the memo read back from "memo.ini" is the row's:
// "memo.ini" keeps the single bytes only Windows reads (here 0xA0), so a memo that came with
// one is applied as it is.
TEST_P(IssueAttributes, TextsTheFilesKeepAreStoredAlikeInTheRowAndTheStore) {
    const std::string id = "1301211";
    ASSERT_NE(Open(5, 5), nullptr);
    ScriptedSink sink;
    const std::string name = "髙島屋ⅰ";
    const std::string memo = "①㈱～－∥ｶﾅ\\\uF8F0";
    CommitText(Get<QLineEdit>("TXT_銘柄名"), name);
    CommitText(Get<QLineEdit>("TXT_メモ"), memo);
    Press("CMD_OK");
    EXPECT_TRUE(sink.Shown().empty());
    EXPECT_EQ(IssueEditWindow(), nullptr);
    const std::vector<std::string> row = Stored(id);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0], name);
    EXPECT_EQ(row[4], memo);
    ASSERT_TRUE(PutMemo());
    TextStores().MemoText = GetMemo();
    EXPECT_EQ(FindMemo(id), row[4]);
}

// The name and the memo are one line each, in the row and in the files: a text pasted with
// line breaks or TABs is stored with blanks in their place, and the window shows it so.
TEST_P(IssueAttributes, APastedNameOrMemoIsStoredAsOneLine) {
    const struct {
        const char* box;
        size_t field;  // of Stored
    } boxes[] = {{"TXT_銘柄名", 0}, {"TXT_メモ", 4}};
    const std::string id = "1301211";
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        ASSERT_NE(Open(5, 5), nullptr);
        QLineEdit* box = Get<QLineEdit>(b.box);
        box->setFocus();
        box->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("上\r\n下\t横\n"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        Press("CMD_適用");
        EXPECT_EQ(Stored(id).at(b.field), "上  下 横 ");
        EXPECT_EQ(TextOf(b.box), "上  下 横 ");
        Press("CMD_cancel");
    }
    EXPECT_EQ(FindMemo(id), "上  下 横 ");
}
