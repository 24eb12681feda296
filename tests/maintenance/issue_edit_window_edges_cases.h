#pragma once
// The issue attribute window at its edges, run on SQLite and on PostgreSQL.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <functional>

#include "foundation/error_texts.h"
#include "foundation/issue_edit_queue.h"
#include "issue_edit_window_fixture.h"
#include "maintenance/state.h"
#include "maintenance/watch_number_dialog.h"
#include "maintenance/watch_numbers.h"
#include "support/other_pc.h"

// An empty watch number with its tick on is one refusal of each apply: the watch-number
// dialog's message, nothing stored, and the window stays open.
TEST_P(IssueAttributes, AnEmptyWatchNumberIsOneMessageForEachApply) {
    ASSERT_NE(Open(5, 5), nullptr);
    const std::string id = "1301211";
    for (const char* button : {"CMD_適用", "CMD_OK"}) {
        SCOPED_TRACE(button);
        ScriptedSink sink;
        SetWatch(true, "");
        sink.Expect(MsgKind::Warn, kInvalidChuumokuMessage);
        Press(button);
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
        EXPECT_EQ(Stored(id)[1], "0");
        EXPECT_EQ(FindChuumoku(id), "");
    }
    EXPECT_NE(IssueEditWindow(), nullptr) << "a refused OK keeps the window open";
}

// The watch number box takes what the watch-number dialog takes, and refuses the rest with
// its message, the typed text kept and selected. The row and the store hold one number, and
// the window shows it again.
TEST_P(IssueAttributes, TheWatchNumberBoxTakesWhatTheWatchDialogTakes) {
    struct Case {
        const char* typed;
        const char* stored;  // "" when refused: the row and the store keep 12
    };
    const Case cases[] = {{"007", "7"}, {"100", "100"}, {"1", "1"},  {"050", "50"},
                          {"500", ""},  {"999", ""},    {"101", ""}, {"000", ""},
                          {"0", ""},    {"00", ""},     {"150", ""}};
    ASSERT_NE(Open(5, 5), nullptr);
    const std::string id = "1301211";
    SetWatch(true, "12");
    Press("CMD_適用");
    ASSERT_EQ(Stored(id)[1], "12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const bool refused = std::string(c.stored).empty();
        ScriptedSink sink;
        if (refused) sink.Expect(MsgKind::Warn, kInvalidChuumokuMessage);
        SetWatch(true, c.typed);
        Press("CMD_適用");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), refused ? 1u : 0u);
        const std::string number = refused ? "12" : c.stored;
        EXPECT_EQ(Stored(id)[1], number);
        EXPECT_EQ(FindChuumoku(id), number);
        QLineEdit* box = Get<QLineEdit>("TXT_注目");
        EXPECT_EQ(TextOf("TXT_注目"), refused ? c.typed : c.stored);
        EXPECT_EQ(box->selectedText().toStdString(), refused ? c.typed : "");
        if (refused) continue;
        // Reopened, the window shows the number, and an apply of the memo alone keeps it.
        Press("CMD_cancel");
        ASSERT_NE(Open(5, 5), nullptr);
        EXPECT_EQ(TextOf("TXT_注目"), c.stored);
        Type("TXT_メモ", std::string("memo ") + c.typed);
        Press("CMD_適用");
        EXPECT_EQ(Stored(id)[1], c.stored);
        EXPECT_EQ(FindChuumoku(id), c.stored);
        SetWatch(true, "12");
        Press("CMD_適用");
    }
}

// Another PC's committed change of the issue's attribute row.
inline void ChangeOnOtherPc(const std::string& statement, const std::string& issueId) {
    std::string error;
    ASSERT_TRUE(RunOnOtherPc(Database().DailyConnection, statement, {issueId}, error)) << error;
}

// What another PC stores is what the window shows, when it opens and at each step, not what
// this PC's list and stores held at start-up.
TEST_P(IssueAttributes, TheWindowShowsTheRowAsAnotherPcStoredIt) {
    const std::string first = "1301211";
    const std::string second = "1302212";
    const char* change =
        "UPDATE TBL銘柄属性 SET 銘柄名 = '他の名前', 注目 = 77, 業種コード = '7050', "
        "メモ = '他のメモ' WHERE 銘柄ID = ?";
    ChangeOnOtherPc(change, first);
    ASSERT_NE(Open(5, 6), nullptr);
    ChangeOnOtherPc(change, second);
    for (const std::string& id : {first, second}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TextOf("TXT_銘柄名"), "他の名前");
        EXPECT_EQ(TextOf("TXT_注目"), "77");
        EXPECT_TRUE(Get<QCheckBox>("CHK_注目")->isChecked());
        EXPECT_EQ(SelectedCode("CBO_業種"), "7050");
        EXPECT_EQ(TextOf("TXT_メモ"), "他のメモ");
        EXPECT_NE(TextOf("LBL_対象銘柄").find("他の名前"), std::string::npos);
        Get<UpDownSpinner>("UPD_Next")->UpButton()->click();
    }
}

// Two PCs apply to one issue, another PC first. An apply writes only the fields its window
// changed; one that finds a field it changes other than the window loaded it, or no row,
// stores nothing, says so, and shows the row as it is now.
TEST_P(IssueAttributes, AnApplyWritesOnlyItsChangesAndRefusesOnesAnotherPcMadeMeanwhile) {
    struct Case {
        const char* name;
        const char* other;           // the other PC's statement on the issue
        std::function<void()> edit;  // this window's change
        bool refused;                // told that another PC changed the issue
        std::vector<std::string> stored;  // 銘柄名, 注目, 市場コード, 業種コード, メモ after
        std::string memoStore, watchStore;  // this PC's store lines after
        std::string shownMemo, shownWatch;  // the window after
    };
    const auto memo = [] { Type("TXT_メモ", "私のメモ"); };
    const auto watch = [] { SetWatch(true, "5"); };
    const Case cases[] = {
        {"their name and memo, my watch number",
         "UPDATE TBL銘柄属性 SET 銘柄名 = '他の名前', メモ = '他のメモ' WHERE 銘柄ID = ?",
         watch,
         false,
         {"他の名前", "5", "", "", "他のメモ"},
         "他のメモ",
         "5",
         "他のメモ",
         "5"},
        {"their watch number, my memo",
         "UPDATE TBL銘柄属性 SET 注目 = 77 WHERE 銘柄ID = ?",
         memo,
         false,
         {"", "77", "", "", "私のメモ"},
         "私のメモ",
         "77",
         "私のメモ",
         "77"},
        {"both memos",
         "UPDATE TBL銘柄属性 SET メモ = '他のメモ' WHERE 銘柄ID = ?",
         memo,
         true,
         {"", "0", "", "", "他のメモ"},
         "(none)",
         "(none)",
         "他のメモ",
         "1"},
        {"both watch numbers",
         "UPDATE TBL銘柄属性 SET 注目 = 77 WHERE 銘柄ID = ?",
         watch,
         true,
         {"", "77", "", "", ""},
         "(none)",
         "(none)",
         "",
         "77"},
        {"the issue deleted",
         "DELETE FROM TBL銘柄属性 WHERE 銘柄ID = ?",
         memo,
         true,
         {"(missing)"},
         "(none)",
         "(none)",
         "",
         "1"},
    };
    int row = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = IdOfRow(row);
        ASSERT_NE(Open(row, row), nullptr);
        ++row;
        std::vector<std::string> expected = c.stored;
        if (expected.size() == 5) {
            const std::vector<std::string> before = Stored(id);
            for (size_t i : {0, 2, 3})
                if (expected[i].empty()) expected[i] = before[i];
        }
        ChangeOnOtherPc(c.other, id);
        c.edit();
        ScriptedSink sink;
        if (c.refused) sink.Expect(MsgKind::Warn, kChangedElsewhereMessage);
        Press("CMD_適用");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), c.refused ? 1u : 0u);
        EXPECT_EQ(Stored(id), expected);
        const auto line = [](const std::string& store, const std::string& issueId) {
            return store.find(issueId + "\t") == std::string::npos ? std::string("(none)")
                                                                   : FindMemo(issueId);
        };
        EXPECT_EQ(line(TextStores().MemoText, id), c.memoStore);
        const bool watched = TextStores().ChuumokuText.find(id + "\t") != std::string::npos;
        EXPECT_EQ(watched ? FindChuumoku(id) : "(none)", c.watchStore);
        EXPECT_EQ(TextOf("TXT_メモ"), c.shownMemo);
        EXPECT_EQ(TextOf("TXT_注目"), c.shownWatch);
        Press("CMD_cancel");
    }
}

// An issue another PC deleted shows as gone, however the window finds it so, as the data table
// shows such an issue with no rows: its caption still names it, but its fields hold nothing
// and nothing can be typed or applied. The other entry stays as editable as before.
TEST_P(IssueAttributes, AnIssueAnotherPcDeletedShowsNothingToApply) {
    const struct {
        const char* what;
        const char* button;  // pressed after a change of the memo; none: a step onto the entry
    } cases[] = {{"適用", "CMD_適用"}, {"OK", "CMD_OK"}, {"a step onto it", nullptr}};
    const char* const inputs[] = {"TXT_銘柄名", "CBO_業種", "CHK_注目", "TXT_注目",
                                  "TXT_メモ",   "CMD_OK",   "CMD_適用"};
    const auto step = [](int direction) {
        auto* spinner = Get<UpDownSpinner>("UPD_Next");
        (direction > 0 ? spinner->UpButton() : spinner->DownButton())->click();
    };
    const auto expectGone = [&](const std::string& code) {
        EXPECT_NE(TextOf("LBL_対象銘柄").find(code), std::string::npos);
        EXPECT_EQ(TextOf("TXT_銘柄名"), "");
        EXPECT_EQ(TextOf("TXT_メモ"), "");
        EXPECT_EQ(SelectedCode("CBO_業種"), "(none)");
        EXPECT_FALSE(Get<QCheckBox>("CHK_注目")->isChecked());
        for (const char* input : inputs) EXPECT_FALSE(Get<QWidget>(input)->isEnabled()) << input;
        EXPECT_TRUE(Get<QWidget>("CMD_cancel")->isEnabled());
    };
    const auto expectEditable = [&] {
        EXPECT_NE(TextOf("TXT_銘柄名"), "");
        for (const char* input :
             {"TXT_銘柄名", "CBO_業種", "CHK_注目", "TXT_メモ", "CMD_OK", "CMD_適用"})
            EXPECT_TRUE(Get<QWidget>(input)->isEnabled()) << input;
    };
    int row = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The gone issue is the first entry when applied to, the second when stepped onto.
        const int goneRow = c.button ? row : row + 1;
        const std::string id = IdOfRow(goneRow);
        ASSERT_NE(Open(row, row + 1), nullptr);
        const std::string code = id.substr(0, 4);  // 証券コード leads the issue ID
        const std::string memos = TextStores().MemoText;
        const std::string watches = TextStores().ChuumokuText;
        ChangeOnOtherPc("DELETE FROM TBL銘柄属性 WHERE 銘柄ID = ?", id);
        ScriptedSink sink;
        if (c.button) {
            Type("TXT_メモ", "私のメモ");
            sink.Expect(MsgKind::Warn, kChangedElsewhereMessage);
            Press(c.button);
        } else {
            step(+1);
        }
        EXPECT_TRUE(sink.AllShown());
        ASSERT_NE(IssueEditWindow(), nullptr) << "a refused OK keeps the window open";
        expectGone(code);
        // Stepped away the other entry can be edited; stepped back the issue is still gone.
        const int away = c.button ? +1 : -1;
        step(away);
        expectEditable();
        step(-away);
        expectGone(code);
        EXPECT_EQ(Stored(id), std::vector<std::string>{"(missing)"});
        EXPECT_EQ(TextStores().MemoText, memos);
        EXPECT_EQ(TextStores().ChuumokuText, watches);
        EXPECT_TRUE(sink.AllShown());
        Press("CMD_cancel");
        row += 2;
    }
}

// Enter in the code box presses the window's default button as a click would, and as a
// click leaves the box first, the code is checked first: a code it refuses holds the key,
// told once, and nothing is applied.
TEST_P(IssueAttributes, EnterInTheCodeBoxChecksTheCodeFirst) {
    ASSERT_NE(Open(5, 5), nullptr);
    const std::string id = "1301211";
    const std::vector<std::string> before = Stored(id);
    Type("TXT_メモ", "私のメモ");
    QLineEdit* code = Get<QLineEdit>("TXT_コード");
    code->setText(QStringLiteral("13"));
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kBadCodeInputMessage);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    ASSERT_NE(IssueEditWindow(), nullptr);
    EXPECT_EQ(code->selectedText(), QStringLiteral("13"));
    EXPECT_EQ(Stored(id), before);
}

// After a refusal the window holds the row as stored now: the user's next apply goes in.
TEST_P(IssueAttributes, AnApplyAfterARefusalStoresOverWhatTheWindowReadAgain) {
    const std::string id = "1301211";
    ASSERT_NE(Open(5, 5), nullptr);
    ChangeOnOtherPc("UPDATE TBL銘柄属性 SET メモ = '他のメモ' WHERE 銘柄ID = ?", id);
    Type("TXT_メモ", "私のメモ");
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kChangedElsewhereMessage);
    Press("CMD_OK");
    EXPECT_NE(IssueEditWindow(), nullptr) << "a refused OK keeps the window open";
    Type("TXT_メモ", "他のメモに追記");
    Press("CMD_OK");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(IssueEditWindow(), nullptr);
    EXPECT_EQ(Stored(id)[4], "他のメモに追記");
    EXPECT_EQ(FindMemo(id), "他のメモに追記");
}

// A paste the box cannot take whole, such as a number copied with its line break or one of
// more digits than the box holds, is told with the watch-number dialog's message: the box
// does not quietly keep its old number, nor the digits that fit.
TEST_P(IssueAttributes, APasteTheWatchNumberBoxRefusesIsTold) {
    ASSERT_NE(Open(5, 5), nullptr);
    const std::string id = "1301211";
    Get<QCheckBox>("CHK_注目")->click();
    QLineEdit* box = Get<QLineEdit>("TXT_注目");
    ASSERT_EQ(box->selectedText(), QStringLiteral("1"));
    ScriptedSink sink;
    for (const char* pasted : {"12\n", "12\r\n", "x9", "1000"}) {
        SCOPED_TRACE(pasted);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
        sink.Expect(MsgKind::Warn, kInvalidChuumokuMessage);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(box->text(), QStringLiteral("1"));
        EXPECT_EQ(box->selectedText(), QStringLiteral("1")) << "the next digits replace it";
    }
    // The number itself goes in as any paste does.
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    Press("CMD_適用");
    EXPECT_EQ(sink.Shown().size(), 4u);
    EXPECT_EQ(Stored(id)[1], "12");
    EXPECT_EQ(FindChuumoku(id), "12");
}

// The watch-number dialog's box is bound the same way.
TEST_P(IssueAttributes, APasteTheWatchDialogRefusesIsTold) {
    SelectRows(5, 5);
    MainFrame().ToolbarButton(15)->trigger();
    auto* dialog = static_cast<FRM_注目*>(IssueJobs().ChuumokuDialog.data());
    ASSERT_NE(dialog, nullptr);
    QLineEdit* box = dialog->NumberBox();
    ASSERT_EQ(box->selectedText(), QStringLiteral("1"));
    ScriptedSink sink;
    for (const char* pasted : {"12\n", "1000"}) {
        SCOPED_TRACE(pasted);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
        sink.Expect(MsgKind::Warn, kInvalidChuumokuMessage);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(box->selectedText(), QStringLiteral("1"));
    }
    dialog->findChild<QPushButton*>(QStringLiteral("CMD_cancel"))->click();
}
