/*
 * Drives one issue attribute window through applies in a fixed order and checks the attribute row,
 * the memo and watch stores, and what the window shows after each. Another issue's store lines are
 * seeded first, so each step can show that an apply touches only its own issue's lines. The steps
 * are an accepted apply, refused watch numbers, a cleared watch number and memo, then refused
 * changes of code and market.
 */
#pragma once
// The apply of the issue attribute window, run on SQLite and on PostgreSQL.
#include "issue_edit_window_fixture.h"

TEST_P(IssueAttributes, AnApplyReachesTheAttributeRowAndTheStores) {
    const std::string other = "1302212";
    TextStores().MemoText = other + "\tkept\r\n";
    TextStores().ChuumokuText = other + "\t9\r\n";
    ASSERT_NE(Open(5, 6), nullptr);
    const std::string id = "1301211";
    ASSERT_EQ(TextOf("LBL_対象銘柄"), "1301  東プ  銘柄1301");
    ScriptedSink sink;

    Type("TXT_銘柄名", "新しい名前");
    SelectCode("CBO_業種", "7050");
    SetWatch(true, "007");
    // The TAB becomes one blank and the CR LF two, so "\tnext\r\nline" is stored as " next  line".
    Type("TXT_メモ", "see " + other + "\tnext\r\nline");
    Press("CMD_適用");
    // The fields are name, watch number, market code, industry code and memo; the typed "007" is
    // stored as "7".
    EXPECT_EQ(Stored(id), (std::vector<std::string>{"新しい名前", "7", "211", "7050",
                                                    "see 1302212 next  line"}));
    EXPECT_EQ(FindMemo(id), "see 1302212 next  line");
    EXPECT_EQ(FindChuumoku(id), "7") << "the store holds the row's number";
    EXPECT_EQ(FindMemo(other), "kept");
    EXPECT_EQ(FindChuumoku(other), "9");
    EXPECT_EQ(TextOf("TXT_注目"), "7") << "the applied entry is shown again";
    EXPECT_EQ(TextOf("LBL_対象銘柄"), "1301  東プ  新しい名前");

    // Numbers outside 1 … 100 are refused as the watch-number dialog refuses them.
    for (const char* typed : {"150", "00"}) {
        ScriptedSink refusal;
        SetWatch(true, typed);
        refusal.Expect(MsgKind::Warn, "注目指定番号が不正です。");
        Press("CMD_適用");
        EXPECT_TRUE(refusal.AllShown());
        EXPECT_EQ(FindChuumoku(id), "7");
        EXPECT_EQ(Stored(id)[1], "7");
        EXPECT_TRUE(Get<QCheckBox>("CHK_注目")->isChecked()) << typed;
    }

    // No watch number and an empty memo.
    SetWatch(false, "");
    Type("TXT_メモ", "");
    Press("CMD_適用");
    // With the tick off, the row keeps "0" and the store an empty number, while the box shows a
    // disabled "1".
    EXPECT_EQ(Stored(id)[1], "0");
    EXPECT_EQ(FindChuumoku(id), "");
    EXPECT_NE(TextStores().MemoText.find(id + "\t\r\n"), std::string::npos);
    EXPECT_EQ(TextOf("TXT_注目"), "1");
    EXPECT_FALSE(Get<QLineEdit>("TXT_注目")->isEnabled());
    EXPECT_TRUE(sink.AllShown());
    EXPECT_TRUE(sink.Shown().empty());

    // The code and the market are the issue's ID: a change of either is refused.
    const std::vector<std::string> before = Stored(id);
    // Kept so the refused code and market changes can be shown to store neither the memo typed
    // with them.
    const std::string memos = TextStores().MemoText;
    Type("TXT_メモ", "not stored");
    Type("TXT_コード", "1399");
    sink.Expect(MsgKind::Warn, "証券ｺｰﾄﾞと市場は変更できません。");
    Press("CMD_適用");
    // The code is put back so that the OK is refused for the market alone.
    Type("TXT_コード", "1301");
    SelectCode("CBO_市場", "212");
    sink.Expect(MsgKind::Warn, "証券ｺｰﾄﾞと市場は変更できません。");
    Press("CMD_OK");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(Stored(id), before);
    EXPECT_EQ(TextStores().MemoText, memos);
    EXPECT_NE(IssueEditWindow(), nullptr) << "a refused OK keeps the window open";
}
