// ctest-labels: compoundsearch edges
// The name and memo conditions keep what their boxes draw, by every way a text comes: a text
// they cannot hold whole is refused whole and told once, a NUL likewise, and a line end comes
// in as the blank the box draws for it. A condition that "Settei.ini" already holds with such a
// character is read as the box keeps it, and the list at start-up and every search go through.
#include <QClipboard>
#include <QGuiApplication>

#include "compound_search_fixture.h"
#include "foundation/signin.h"
#include "support/paste_ways.h"
#include "support/virtual_display.h"

// 32,766 "a" and a pair of halves once landed cut between the halves; a NUL once closed the
// window as after a good search, and every later search failed.
TEST_F(CompoundSearchTest, TheNameAndMemoBoxesKeepWhatTheyDraw) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    ShowForPastes();
    for (const char* name : {"TXT_Name", "TXT_Memo"}) {
        SCOPED_TRACE(name);
        ExpectEveryWayKeepsWhatItDraws(Usable(name), QStringLiteral("決算"), false, sink);
    }
}

// A name and a memo kept with a NUL and line ends: read back as their boxes keep them, shown
// so, and searched with at start-up and after without a word.
TEST_F(CompoundSearchListTest, AConditionStoredWithCharactersDrawnAsBlanksIsReadAsTheBoxKeepsIt) {
    SearchSettei& conditions = Settei().Record.SearchSettei;
    conditions.CHK_Save = 1;
    conditions.Name = {1, 0,
                       std::string("13\0"
                                   "02",
                                   5)};
    conditions.Memo = {1, 0, "\r\n"};
    ASSERT_TRUE(SaveSettei(Signin().LogonInfo));
    LogonPair logon;
    LoadSettei(logon);
    EXPECT_EQ(conditions.Name.Text, "13 02");
    EXPECT_EQ(conditions.Memo.Text, "  ");
    EXPECT_EQ(CompoundSearchIds(), std::vector<std::string>{});
    ASSERT_TRUE(ShowIssueList(Grid(), kListStartup));
    EXPECT_EQ(Grid().Rows(), 1);
    Answer([](FRM_複合検索& window) {
        EXPECT_EQ(Get(window, "TXT_Name")->text().toStdString(), "13 02");
        EXPECT_EQ(Get(window, "TXT_Memo")->text().toStdString(), "  ");
        window.findChild<QPushButton*>(QStringLiteral("CMD_OK"))->click();
    });
    EXPECT_EQ(Grid().Rows(), 1);
    EXPECT_TRUE(sink.Shown().empty());
}
