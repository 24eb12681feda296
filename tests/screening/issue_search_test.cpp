// ctest-labels: issuesearch
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "issue_search_cases.h"
#include "support/modal.h"
#include "ui/grid_wheel.h"

// Runs this file's tests together with the cases from issue_search_cases.h on SQLite.
INSTANTIATE_TEST_SUITE_P(Sqlite, IssueSearchTest, testing::Values(TestEngine::Sqlite));

namespace {

// Finds a push button of the window by its object name, which may be Japanese and is therefore
// read as UTF-8.
QPushButton* Button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(QString::fromUtf8(name));
}

// The codes in column 2 of the issue list.
std::vector<std::string> ListCodes(const FlexGrid& list) {
    std::vector<std::string> codes;
    // Row 0 is the header and is skipped, so a list with only a header gives an empty vector.
    for (int row = 1; row < list.Rows(); ++row) codes.push_back(list.TextMatrix(row, 2));
    return codes;
}

}  // namespace

// From the list, Ctrl+K, "72" and Enter list the issues whose code begins with 72, and OK
// shows them in the list.
TEST_P(IssueSearchTest, CtrlKTypedCodeAndOkShowTheFoundIssuesInTheList) {
    // answered proves that the modal handler ran; without it, a Ctrl+K that opened no form would
    // pass with every check inside skipped.
    bool answered = false;
    AnswerNextModalNamed(QString::fromUtf8(kSearchFormName), [&](QWidget* modal) {
        answered = true;
        EXPECT_EQ(modal->objectName(), kSearchFormName);
        // While the search form is open, GridWheel names it as the current form; after OK that
        // name is cleared again, as the last checks confirm.
        EXPECT_EQ(GridWheel().CurrentFormName, kSearchFormName);
        QLineEdit* code = Box("TXT_Code");
        EXPECT_EQ(modal->focusWidget(), code);
        EXPECT_FALSE(Box("TXT_Name")->isEnabled());
        EXPECT_FALSE(Button(modal, "CMD_OK")->isEnabled());
        // Column edges move only right of the hidden position column.
        emit Found().MouseMove(0, 0, 100, 10);
        EXPECT_FALSE(Found().AllowUserResizing());
        emit Found().MouseMove(0, 0, 900, 10);
        EXPECT_TRUE(Found().AllowUserResizing());
        // Only digits reach the box from the keyboard.
        QTest::keyClicks(code, "7x2");
        EXPECT_EQ(code->text(), "72");
        // Enter alone runs the search, so the rows are there before OK with no click on a search
        // button.
        QTest::keyClick(code, Qt::Key_Return);
        ASSERT_EQ(Rows(Found()), (std::vector<std::string>{"7201 名証", "7203 東証１部"}));
        // Rows 1 and 2 are selected as one range, so OK hands over both issues and the list then
        // shows exactly 7201 and 7203.
        Found().SetRow(1);
        Found().SetRowSel(2);
        Button(modal, "CMD_OK")->click();
    });
    // The main frame must be the active window for Ctrl+K to reach it. answered is checked right
    // after the key, so the handler has run by then.
    MainFrame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&MainFrame()));
    QTest::keyClick(&MainFrame(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(answered);
    EXPECT_EQ(ListCodes(*list_), (std::vector<std::string>{"7201", "7203"}));
    EXPECT_EQ(IssueSearch().SearchResult, 0);
    EXPECT_EQ(IssueSearch().CodeText, "") << "the next search starts empty";
    EXPECT_EQ(GridWheel().CurrentFormName, "");
    EXPECT_EQ(MainFrame().cursor().shape(), Qt::ArrowCursor);
}

TEST_P(IssueSearchTest, OkHandsOverTheChosenRowsOrWarnsWithoutOne) {
    ScriptedSink sink;
    AnswerNextModalNamed(QString::fromUtf8(kSearchFormName), [&](QWidget* modal) {
        SearchCode("13");
        ASSERT_GE(Found().Rows(), 5);
        // With the header row current, OK is forced on to reach its warning, and the form stays
        // open for a second try.
        Found().SetRow(0);
        Button(modal, "CMD_OK")->setEnabled(true);
        sink.Expect(MsgKind::Warn, "対象となる銘柄を選択してください。");
        Button(modal, "CMD_OK")->click();
        EXPECT_TRUE(modal->isVisible());
        // Grid rows 4 back to 2 become positions 1, 2 and 3 in SelectedRows, one less than each
        // grid row.
        Found().SetRow(4);
        Found().SetRowSel(2);
        Button(modal, "CMD_OK")->click();
    });
    // At ViewKind 5 the handover calls ShowChartView with that view, and the call is recorded here
    // instead of drawing a chart.
    Views().ViewKind = 5;
    std::vector<int16_t> shown;
    ChartViews().ShowChartView = [&shown](int16_t view) { shown.push_back(view); };
    SearchByName();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(IssueSelection().SelectedRows, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(IssueList().SelectedRowTexts, (std::vector<std::string>{"2", "3", "4", ""}));
    EXPECT_EQ(shown, (std::vector<int16_t>{5}));
    EXPECT_EQ(IssueSearch().SearchResult, -1) << "kept until the list is shown again";
    ShowSelectionList();
    EXPECT_EQ(IssueSearch().SearchResult, 0);
}

TEST_P(IssueSearchTest, CancelRestoresTheListCountOnlyInTheListView) {
    const std::string listCount = MainStatusPanel(2);
    // The search itself writes "2 件" to the panel only at view 3. After cancel, view 3 gets the
    // list's earlier count back, while view 5 keeps its own text.
    for (int16_t view : {3, 5}) {
        Views().ViewKind = view;
        AnswerNextModalNamed(QString::fromUtf8(kSearchFormName), [&](QWidget* modal) {
            SearchCode("72");
            EXPECT_EQ(MainStatusPanel(2), view == 3 ? "2 件表示されました。" : "chart");
            Button(modal, "CMD_cancel")->click();
        });
        SetMainStatusPanel(2, view == 3 ? "" : "chart");
        FindByCodeAndShow();
        EXPECT_EQ(MainStatusPanel(2), view == 3 ? listCount : "chart") << view;
        EXPECT_EQ(IssueSearch().SearchResult, 0);
    }
}

TEST_P(IssueSearchTest, TheFoundIssuesGoWhereTheViewIs) {
    struct Case {
        int16_t view;
        std::vector<int16_t> chartsShown;
        int16_t resultAfter;
    };
    // At view 3 the list shows the one chosen issue and SearchResult returns to 0. At 5 the chart
    // view is shown and SearchResult stays -1. At 105 there is no chart, yet SearchResult stays
    // -1. CurrentIssuePos goes to 0 in every case.
    const Case cases[] = {{3, {}, 0}, {5, {5}, -1}, {105, {}, -1}};
    for (const Case& c : cases) {
        Views().ViewKind = c.view;
        IssueSelection().CurrentIssuePos = 2;
        std::vector<int16_t> shown;
        ChartViews().ShowChartView = [&shown](int16_t view) { shown.push_back(view); };
        AnswerNextModalNamed(QString::fromUtf8(kSearchFormName), [&](QWidget* modal) {
            SearchCode("99");
            // Row 2 of the "99" result is 9901 on 東証２部, the second of that issue's two market
            // rows.
            Found().SetRow(2);
            Button(modal, "CMD_OK")->click();
        });
        FindByCodeAndShow();
        EXPECT_EQ(shown, c.chartsShown) << c.view;
        EXPECT_EQ(IssueSearch().SearchResult, c.resultAfter) << c.view;
        EXPECT_EQ(IssueSelection().CurrentIssuePos, 0) << c.view;
        if (c.view == 3) {
            EXPECT_EQ(ListCodes(*list_), (std::vector<std::string>{"9901"}));
        }
    }
}
