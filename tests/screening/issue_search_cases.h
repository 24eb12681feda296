/*
 * Parameterized cases for the issue search that any file including this header runs for the engine
 * it instantiates IssueSearchTest with, as issue_search_test.cpp does for SQLite. Each case drives
 * the window through the fixture's SearchCode and SearchName and reads the result grid through
 * Found and Rows. The checks cover the rows, the code box, whether the grid and OK are enabled,
 * the main status panel, and the messages a ScriptedSink catches. Expected messages are queued
 * with Expect before the action that shows them, and AllShown then confirms they all came.
 */
#pragma once
// The issue search's queries, run on SQLite and on PostgreSQL.
#include <QPushButton>

#include "issue_search_fixture.h"

// Rows gives one string per found row, code then market name. The row count also makes the status
// text, so the two rows for "72" give "2 件表示されました。".
TEST_P(IssueSearchTest, CodesListByCodeThenByMarketOrder) {
    struct Case {
        const char* typed;
        const char* shown;  // the box after the search
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"72", "72", {"7201 名証", "7203 東証１部"}},
        // Pasted in full width, the digits are the same code.
        {"７２", "72", {"7201 名証", "7203 東証１部"}},
        // The issue listed on two markets fills two rows, by the markets' display order.
        {"99", "99", {"9901 東証１部", "9901 東証２部"}},
        {"730", "730", {"7301 東証２部"}},
    };
    // The cases share one window with no reset between them, so each search must replace the whole
    // previous result for the exact row lists to hold.
    for (const Case& c : cases) {
        SearchCode(c.typed);
        EXPECT_EQ(Rows(Found()), c.rows) << c.typed;
        EXPECT_EQ(Box("TXT_Code")->text().toStdString(), c.shown);
        EXPECT_TRUE(Found().isEnabled());
        EXPECT_EQ(MainStatusPanel(2), std::to_string(c.rows.size()) + " 件表示されました。");
    }
}

TEST_P(IssueSearchTest, NothingFoundKeepsTheHeaderAndTheStatus) {
    // A count is put in the status panel first so the test can tell that a search with no hits
    // leaves the panel as it was.
    SetMainStatusPanel(2, "20 件表示されました。");
    ScriptedSink sink;
    sink.Expect(MsgKind::Info, kNotFoundMessage);
    SearchCode("8");
    EXPECT_TRUE(sink.AllShown());
    // Row 0 is the header, so a single row means no issue was found, and column 3 still carries
    // its caption.
    EXPECT_EQ(Found().Rows(), 1);
    EXPECT_EQ(Found().TextMatrix(0, 3), "銘柄名");
    EXPECT_FALSE(Found().isEnabled());
    EXPECT_FALSE(IssueSearchWindow().findChild<QPushButton*>("CMD_OK")->isEnabled());
    EXPECT_EQ(MainStatusPanel(2), "20 件表示されました。");
}

TEST_P(IssueSearchTest, AnEmptyNameOrAWrongCodeIsRefused) {
    SearchCode("72");
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kEnterNameMessage);
    SearchName("");
    // The three grid rows are the header plus the two issues that "72" found before the empty name
    // was refused.
    EXPECT_EQ(Found().Rows(), 3) << "the previous result stays";
    // Each unfit code brings its own warning and empties the box; an empty code is refused the
    // same way as one with a letter or a point.
    for (const char* typed : {"7a", "", "7.2"}) {
        sink.Expect(MsgKind::Warn, kBadCodeMessage);
        SearchCode(typed);
        EXPECT_EQ(Box("TXT_Code")->text(), "") << typed;
    }
    EXPECT_TRUE(sink.AllShown());
}

TEST_P(IssueSearchTest, FromThePortfolioTheIndexIssuesAreLeftOut) {
    SearchCode("01");
    EXPECT_EQ(Rows(Found()), (std::vector<std::string>{"0101 指標"}));
    SearchName("総合");
    EXPECT_EQ(Rows(Found()), (std::vector<std::string>{"0101 指標"}));
    // The 0101 issue is found by code and by name at the fixture's SearchFromPf. At -1, both
    // searches tell kNotFoundMessage, while the name search for 1308 still yields one row.
    IssueSearch().SearchFromPf = -1;
    ScriptedSink sink;
    sink.Expect(MsgKind::Info, kNotFoundMessage).Expect(MsgKind::Info, kNotFoundMessage);
    SearchCode("01");
    SearchName("総合");
    SearchName("1308");
    EXPECT_EQ(Rows(Found()).size(), 1u);
}

TEST_P(IssueSearchTest, ANameWithAQuoteIsFound) {
    // The SQL literal doubles the quote, so the stored name holds one quote, and a search text
    // with a quote in its middle must match inside it.
    Daily("UPDATE TBL銘柄属性 SET 銘柄名 = '銘柄''13' WHERE 証券コード = '1308'");
    SearchName("柄'1");
    EXPECT_EQ(Rows(Found()), (std::vector<std::string>{"1308 ｼﾞｬｽﾀﾞｯｸ"}));
}

TEST_P(IssueSearchTest, AFailingQueryLeavesOnlyTheHeaderAndOneMessage) {
    SearchCode("72");
    // Renaming the name column makes the next name query fail. The sink expects one warning of any
    // text, and the grid falls back to its header with OK disabled.
    Daily("ALTER TABLE TBL銘柄属性 RENAME COLUMN 銘柄名 TO 旧名");
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn);
    SearchName("銘柄");
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(Found().Rows(), 1);
    EXPECT_FALSE(Found().isEnabled());
    EXPECT_FALSE(IssueSearchWindow().findChild<QPushButton*>("CMD_OK")->isEnabled());
}
