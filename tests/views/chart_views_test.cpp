// ctest-labels: chartviews charts
// The single-chart views opened from the issue list in the main frame, offscreen, on the
// synthetic market: captions, toolbar, status, stepping, clearing, the period bar, the
// chart window's menus and the frame's bars.
#include "views/chart_views.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <string>

#include "analysis/lines_geometry.h"
#include "analysis/state.h"
#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/settings.h"
#include "foundation/state.h"
#include "platform/flex_grid.h"
#include "platform/twips.h"
#include "support/checkout_paths.h"
#include "support/scripted_sink.h"
#include "ui/frame_access.h"
#include "ui/state.h"
#include "views/chart_commands.h"
#include "views/chart_controls.h"
#include "views/chart_view_fixture.h"
#include "views/chart_window.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"
#include "views/view_rules.h"

namespace {

// The one information message expected after a failed title lookup, shown once however many
// warnings come before it.
constexpr const char* kInterrupted = "処理が中断されました。";

using ChartViewsTest = ChartViewFixture;

// Each case reopens the list, selects rows 2 to 4 and presses a view code. Only the first selected
// row's issue is drawn, and only that view's window stays on screen.
TEST_F(ChartViewsTest, SingleViewsShowTheFirstSelectedIssue) {
    struct Case {
        int code;
        const char* bracket;
        const char* status;
        bool averagesRow;
    };
    // With OPT_MAOn at -1, the averages status row follows the averagesRow column: shown for codes
    // 5 to 7, hidden for code 4. It is set back to 0 further down to check that the row then stays
    // hidden.
    Settei().Record.UserSettei.OPT_MAOn = -1;
    // Each row gives the view code, the caption prefix, the text expected in status panel 3 and
    // whether the averages row shows. The kagi view reports 50 bars and the other three report
    // 150.
    const Case cases[] = {{4, "[鈎足]   ", "50 本表示", false},
                          {5, "[日足]   ", "150 本表示", true},
                          {6, "[週足]   ", "150 本表示", true},
                          {7, "[月足]   ", "150 本表示", true}};
    for (const Case& c : cases) {
        // The list is shown again on each pass, so every case opens its view from the list with
        // the same three rows selected.
        ShowSelectionList();
        SelectRows(2, 4);
        Press(c.code);
        EXPECT_EQ(Views().ViewKind, c.code);
        // The title comes from the issue at row 2's position, the first of the three selected
        // rows, not from rows 3 or 4.
        EXPECT_EQ(Caption(), c.bracket + TitleAt(PositionOfRow(2))) << c.code;
        // KindIndex turns a view code into its slot in IssuesPerWindow, so this checks that the
        // view shows one issue per window.
        EXPECT_EQ(Views().IssuesPerWindow[KindIndex(c.code)], 1);
        EXPECT_EQ(MainStatusPanel(3), c.status);
        EXPECT_TRUE(MainFrame().ToolbarButton(3)->isVisible());
        EXPECT_FALSE(MainFrame().ToolbarButton(16)->isVisible());
        EXPECT_TRUE(MainFrame().ToolbarButton(25)->isVisible());
        EXPECT_FALSE(MainFrame().Panel(2)->isVisibleTo(&MainFrame()));
        EXPECT_TRUE(MainFrame().Panel(3)->isVisibleTo(&MainFrame()));
        EXPECT_EQ(MainFrame().MaStatusVisible(), c.averagesRow) << c.code;
        ChartWindow* window = FindChartWindow(c.code);
        // ASSERT stops the test here, so the pane lookup below never goes through a null window.
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Pane("PIC_Cht10")->isVisibleTo(window));
        EXPECT_GT(RecordOfChart(c.code).Count, 0);
        // Only the view's own window is on screen.
        for (int other = 4; other <= 7; ++other) {
            // FindChartWindow gives null for a view not yet opened, so on the first pass only the
            // kagi window is checked.
            if (ChartWindow* w = FindChartWindow(other)) {
                EXPECT_EQ(ChartSubWindow(*w)->isVisible(), other == c.code) << other;
            }
        }
    }
    // Across all four views no message reached the sink.
    EXPECT_TRUE(sink.Shown().empty());
    Settei().Record.UserSettei.OPT_MAOn = 0;
    // With OPT_MAOn at 0, the daily view hides the averages row, and code 3 (back to the list)
    // keeps it hidden and shows panel 2 again.
    Press(5);
    EXPECT_FALSE(MainFrame().MaStatusVisible());
    Press(3);
    EXPECT_FALSE(MainFrame().MaStatusVisible());
    EXPECT_TRUE(MainFrame().Panel(2)->isVisibleTo(&MainFrame()));
}

TEST_F(ChartViewsTest, TheListWindowsItemsAndEnterOpenTheViews) {
    SelectRows(2, 2);
    // The list window's own menu item opens the monthly view (code 7) without any Press.
    SelectionWindow().MenuItem("MNU_月足")->trigger();
    EXPECT_EQ(Views().ViewKind, 7);
    EXPECT_EQ(Caption(), "[月足]   " + TitleAt(PositionOfRow(2)));
    // Code 3 returns to the list before the next selection.
    Press(3);
    SelectRows(3, 3);
    // Return on the grid opens the kagi view (code 4) for the selected row.
    QTest::keyClick(&SelectionWindow().Grid(), Qt::Key_Return);
    EXPECT_EQ(Views().ViewKind, 4);
    EXPECT_EQ(Caption(), "[鈎足]   " + TitleAt(PositionOfRow(3)));
    // Without a selection the list says so and stays.
    Press(3);
    // With the grid's current row set to 0, pressing 5 gives the warning, and ViewKind stays 3.
    SelectionWindow().Grid().SetRow(0);
    // Expect queues the message the sink must see; AllShown then checks that each queued message
    // was shown.
    sink.Expect(MsgKind::Warn, "対象となる銘柄を選択してください。");
    Press(5);
    EXPECT_EQ(Views().ViewKind, 3);
    EXPECT_TRUE(sink.AllShown());
}

TEST_F(ChartViewsTest, TheWindowFitsTheClientAreaInPixelsOfTheTwips) {
    SelectRows(1, 1);
    Press(5);
    ChartWindow& window = *FindChartWindow(5);
    // The client area's size in twips feeds the same layout function the window uses, so the test
    // compares against its result rather than fixed numbers.
    const ClientSize client = MainClientTwips();
    const ChartWindowLayout layout =
        LayOutSingleChart(client.Width, client.Height, 0, kCandlePriceShare);
    // Fifteen twips to a pixel with one pixel of slack for rounding: 9000 twips gives 600, so a
    // width from 599 to 601 passes.
    auto near = [](int pixels, double twips) { return std::abs(pixels - twips / 15.0) <= 1.0; };
    const QRect price = window.Pane("PIC_Cht10")->geometry();
    EXPECT_TRUE(near(price.width(), layout.Panes.Price.Width)) << price.width();
    EXPECT_TRUE(near(price.height(), layout.Panes.Price.Height)) << price.height();
    const QRect volume = window.Pane("PIC_Cht20")->geometry();
    EXPECT_TRUE(near(volume.top(), layout.Panes.Volume.Top)) << volume.top();
    EXPECT_TRUE(near(window.PeriodBar().geometry().top(), layout.Scroll.Top));
    // The sub-window takes the full client width, not just the price pane's width.
    EXPECT_TRUE(near(ChartSubWindow(window)->width(), client.Width));
    // The cursor lines are parked off the pane.
    EXPECT_DOUBLE_EQ(window.PricePane().LIN_CursorX.X1, -100);
    EXPECT_DOUBLE_EQ(window.PricePane().LIN_CursorY.Y2, -100);
}

TEST_F(ChartViewsTest, PreviousAndNextStepThroughTheSelection) {
    // Three selected rows give positions 0 to 2; code 24 steps back and 25 steps forward.
    SelectRows(1, 3);
    Press(5);
    const std::string titles[] = {TitleAt(PositionOfRow(1)), TitleAt(PositionOfRow(2)),
                                  TitleAt(PositionOfRow(3))};
    const struct {
        int code;
        int position;
    } steps[] = {{24, 0}, {25, 1}, {25, 2}, {25, 2}, {24, 1}, {24, 0}, {24, 0}};
    for (const auto& step : steps) {
        Press(step.code);
        EXPECT_EQ(IssueSelection().CurrentIssuePos, step.position);
        EXPECT_EQ(Caption(), "[日足]   " + titles[step.position]);
    }
    // The weekly view from the daily view keeps the issue.
    Press(25);
    FindChartWindow(5)->MenuItem("MNU_週足")->trigger();
    EXPECT_EQ(Views().ViewKind, 6);
    EXPECT_EQ(Caption(), "[週足]   " + titles[1]);
    // Through the chart window's own items too.
    FindChartWindow(6)->MenuItem("MNU_次銘柄")->trigger();
    EXPECT_EQ(Caption(), "[週足]   " + titles[2]);
}

TEST_F(ChartViewsTest, StepTableOfSinglePagesAndMultiIssuePages) {
    struct Case {
        int view;
        int perWindow;
        int from;
        int step;
        bool moved;
        int to;
    };
    // Codes above 100 are pages of several issues of kind code minus 100, and a step moves by
    // perWindow. From 8 with 4 per page, +1 would reach 12, past ten rows, so nothing moves. From
    // 2, -1 reaches -2, is pulled to 0 and still counts as a move.
    const Case cases[] = {
        {5, 1, 9, 1, false, 9},   {5, 1, 0, -1, false, 0},  {5, 1, 4, 1, true, 5},
        {105, 4, 0, 1, true, 4},  {105, 4, 4, 1, true, 8},  {105, 4, 8, 1, false, 8},
        {105, 4, 8, -1, true, 4}, {105, 4, 4, -1, true, 0}, {105, 4, 2, -1, true, 0},
        {105, 9, 0, 1, true, 9},  {104, 4, 0, 1, true, 4},
    };
    // Ten selected rows, so positions 0 to 9 are in range.
    IssueSelection().SelectedRows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const Case& c : cases) {
        Views().ViewKind = c.view;
        Views().IssuesPerWindow = {1, 1, 1, 1};
        // IssuesPerWindow is reset on each pass; then the base kind's slot (105 gives 5) gets the
        // case's page size.
        Views().IssuesPerWindow[KindIndex(c.view - (c.view > 100 ? 100 : 0))] = c.perWindow;
        IssueSelection().CurrentIssuePos = c.from;
        // The code is passed in and out: a move overwrites it with the view code, and a refused
        // step leaves it at 24.
        int32_t code = 24;
        EXPECT_EQ(StepIssue(c.step, code), c.moved) << c.view << " " << c.from;
        EXPECT_EQ(IssueSelection().CurrentIssuePos, c.to) << c.view << " " << c.from;
        EXPECT_EQ(code, c.moved ? c.view : 24);
    }
}

TEST_F(ChartViewsTest, TheKagiViewThenTheDailyViewDrawsDailyBars) {
    SelectRows(1, 1);
    Press(4);
    // The kagi view fills its own series record, with ChartKind 4.
    EXPECT_EQ(Series().KagiSeries.ChartKind, 4);
    Press(5);
    // After the kagi view the daily view fills DailySeries with kind 5, apart from the kagi
    // record.
    const SeriesRecord& daily = Series().DailySeries;
    ASSERT_GT(daily.Count, 0);
    EXPECT_EQ(daily.ChartKind, 5);
    // Daily bars carry their own date and a high at or above the low; strokes do not.
    EXPECT_EQ(daily.Points[0].DateText.Text().size(), 10u);
    EXPECT_TRUE(daily.Points[0].EndDateText.empty());
    EXPECT_GE(daily.Points[daily.Count - 1].High, daily.Points[daily.Count - 1].Low);
    EXPECT_GT(daily.Points[daily.Count - 1].Volume, 0);
}

TEST_F(ChartViewsTest, AnIssueWithoutRowsClearsTheWindowSilently) {
    SelectRows(1, 1);
    Press(5);
    ASSERT_TRUE(FindChartWindow(5)->PeriodBar().isEnabled());
    // Column 0 of the issue list row for the first selected row gives the id that the delete binds
    // as its one parameter.
    const std::string issueId =
        FieldText(IssueList().IssueListRecordset->Row(PositionOfRow(1)).at(0));
    std::string statement = "DELETE FROM TBL日次 WHERE 銘柄ID = ?";
    RecordsetPtr none;
    // The delete returns no rows, so none is only there to satisfy ExecuteSql.
    ASSERT_TRUE(ExecuteSql(Database().DailyConnection, statement, none, {issueId}));
    // Going back to the list and reselecting makes the next views read the issue again, now
    // without daily rows.
    Press(3);
    SelectRows(1, 1);
    // Both the kagi and the daily view end empty: the period bar is disabled at 0 and the first
    // barrier shape is hidden.
    for (const int code : {4, 5}) {
        Press(code);
        ChartWindow& window = *FindChartWindow(code);
        EXPECT_FALSE(window.PeriodBar().isEnabled()) << code;
        EXPECT_EQ(window.PeriodBar().maximum(), 0);
        EXPECT_EQ(window.PeriodBar().value(), 0);
        EXPECT_FALSE(OverlayOf(code).SHP_関門10[0].Visible);
    }
    // The empty issue is cleared with no message at all.
    EXPECT_TRUE(sink.Shown().empty());
}

// Clearing empties the lines and barriers of the cleared window's own chart, whatever view
// is on screen, and hides its shapes; the other charts keep theirs.
TEST_F(ChartViewsTest, ClearingAWindowEmptiesItsOwnChartsLinesOnly) {
    // Each chart gets an upper of 900 as a marker; charts that are not cleared must keep it.
    const KanmonRec barrier{900, 800, 0};
    // Views 4, 5, 8 and 11 are each on screen in turn, and every pass clears the daily window,
    // whichever view is showing.
    for (const int view : {4, 5, 8, 11}) {
        for (int kind = 4; kind <= 7; ++kind) {
            RecordOfChart(kind).KanmonSlots[0] = barrier;
            OverlayOf(kind).SHP_関門10[0].Visible = true;
        }
        // The marks are set again at the top of each pass, so each view starts from the same
        // state.
        Views().ViewKind = view;
        ClearChartWindow(ChartWindowOf(5));
        // Clearing leaves the daily chart's barrier upper below zero.
        EXPECT_LT(RecordOfChart(5).KanmonSlots[0].Upper, 0) << view;
        EXPECT_FALSE(OverlayOf(5).SHP_関門10[0].Visible) << view;
        for (const int other : {4, 6, 7}) {
            EXPECT_DOUBLE_EQ(RecordOfChart(other).KanmonSlots[0].Upper, 900) << view << other;
            EXPECT_TRUE(OverlayOf(other).SHP_関門10[0].Visible) << view << other;
        }
    }
    // Clearing the pictures alone hides the shapes and keeps the sets.
    OverlayOf(4).LIN_斜線T10[1].Visible = true;
    // ClearChartPictures hides the line and barrier shapes of the kagi window, but its barrier set
    // keeps the 900.
    ClearChartPictures(ChartWindowOf(4));
    EXPECT_FALSE(OverlayOf(4).LIN_斜線T10[1].Visible);
    EXPECT_FALSE(OverlayOf(4).SHP_関門10[0].Visible);
    EXPECT_DOUBLE_EQ(RecordOfChart(4).KanmonSlots[0].Upper, 900);
}

TEST_F(ChartViewsTest, APositionPastTheListWarnsPerLookupAndInterruptsOnce) {
    SelectRows(1, 1);
    Press(5);
    // Row 100000 is past the list, so every title lookup fails.
    IssueSelection().SelectedRows = {100000};
    IssueSelection().CurrentIssuePos = 0;
    std::string title = "x";
    sink.Expect(MsgKind::Warn);
    // A failed lookup warns once, returns false and leaves the title empty rather than keeping the
    // old "x".
    EXPECT_FALSE(GetCurrentTitle(title));
    EXPECT_EQ(title, "");
    // The daily item looks the title up twice, with a warning each time, and then gives the
    // interrupt message once.
    sink.Expect(MsgKind::Warn).Expect(MsgKind::Warn).Expect(MsgKind::Info, kInterrupted);
    FindChartWindow(5)->MenuItem("MNU_日足")->trigger();
    EXPECT_TRUE(sink.AllShown());
    // The caption keeps its bracket with an empty title, and the view kind still changes to 5.
    EXPECT_EQ(Caption(), "[日足]   ");
    EXPECT_EQ(Views().ViewKind, 5);
}

TEST_F(ChartViewsTest, SelectAndCloseReturnToTheList) {
    SelectRows(1, 2);
    Press(5);
    // Code 3 hides the daily window rather than closing it. The frame then has six top menus,
    // against seven while a chart view is up.
    Press(3);
    EXPECT_EQ(Views().ViewKind, 3);
    EXPECT_EQ(Caption(), "選択");
    EXPECT_NE(FindChartWindow(5), nullptr);
    EXPECT_TRUE(SelectionWindow().isVisible());
    EXPECT_EQ(FrameMenuCaptions().size(), 6);
    SelectRows(1, 2);
    Press(6);
    EXPECT_EQ(FrameMenuCaptions(), (QStringList{"ﾌｧｲﾙ(&F)", "検索(&S)", "罫線(&C)", "編集(&E)",
                                                "表示(&V)", "ﾂｰﾙ(&T)", "ﾍﾙﾌﾟ(&H)"}));
    // QPointer turns null once the window is deleted. 閉じる removes the window from FindChartWindow
    // at once, but the deletion is deferred.
    QPointer<ChartWindow> weekly = FindChartWindow(6);
    weekly->MenuItem("MNU_終了")->trigger();
    EXPECT_EQ(Views().ViewKind, 3);
    EXPECT_EQ(FindChartWindow(6), nullptr);
    // The deferred delete only runs when posted DeferredDelete events are sent, so isNull is
    // checked after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(weekly.isNull());
    // Closing the weekly window leaves the hidden daily window in place and the frame back at six
    // menus.
    EXPECT_NE(FindChartWindow(5), nullptr);
    EXPECT_EQ(FrameMenuCaptions().size(), 6);
}

TEST_F(ChartViewsTest, OnlyTheActiveChildsShortcutsAreLive) {
    // Shortcuts are only dispatched to an active window, so the test waits until the frame is
    // active.
    MainFrame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&MainFrame()));
    SelectRows(1, 3);
    Press(5);
    QTest::keyClick(&MainFrame(), Qt::Key_X, Qt::ControlModifier);  // 次
    // Ctrl+X in the daily view steps to position 1.
    EXPECT_EQ(IssueSelection().CurrentIssuePos, 1);
    Press(3);
    // The daily window is still there under the list; its 閉じる (Ctrl+Q) is not live.
    QTest::keyClick(&MainFrame(), Qt::Key_Q, Qt::ControlModifier);
    // The hidden daily window survives Ctrl+Q, and the program does not end.
    EXPECT_NE(FindChartWindow(5), nullptr);
    EXPECT_EQ(programEnds, 0);
    // The list's own Ctrl+E opens the daily view of the selection.
    SelectRows(2, 2);
    // Ctrl+E in the list opens the daily view of the newly selected row 2.
    QTest::keyClick(&MainFrame(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Views().ViewKind, 5);
    EXPECT_EQ(Caption(), "[日足]   " + TitleAt(PositionOfRow(2)));
}

TEST_F(ChartViewsTest, TheChartWindowsMenuTreeAndItsCreationMarks) {
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // Each row gives the object name, the caption and the shortcut text; 鈎足判定ｵﾌﾟｼｮﾝ has no
    // shortcut.
    const Item items[] = {{"MNU_印刷", "印刷(&P)", "Ctrl+P"},
                          {"MNU_終了", "閉じる(&X)", "Ctrl+Q"},
                          {"MNU_コード検索", "証券ｺｰﾄﾞ(&C)", "Ctrl+K"},
                          {"MNU_鈎日週月", "鈎・日・週・月(&A)", "Ctrl+V"},
                          {"MNU_斜線", "斜線(&B)", "Ctrl+G"},
                          {"MNU_注目指定", "指定(&E)", "Ctrl+L"},
                          {"MNU_データ表", "ﾃﾞｰﾀ表(&R)", "Ctrl+J"},
                          {"MNU_前銘柄", "前(&R)", "Ctrl+Z"},
                          {"MNU_次銘柄", "次(&N)", "Ctrl+X"},
                          {"MNU_鈎足判定", "鈎足判定ｵﾌﾟｼｮﾝ(&O)", ""}};
    // ChartWindowOf gives a window here before any view has been opened, so these checks are on a
    // window's creation state.
    ChartWindow& daily = ChartWindowOf(5);
    for (const Item& item : items) {
        QAction* action = daily.MenuItem(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text().toStdString(), item.caption);
        EXPECT_EQ(action->shortcut().toString().toStdString(), item.shortcut);
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_FALSE(daily.MenuItem("MNU_注目")->isVisible());
    // The daily window's bar-count items stop at 05; 06 is not there.
    EXPECT_EQ(daily.MenuItem("MNU_表示本数05")->text(), "300本");
    EXPECT_EQ(daily.MenuItem("MNU_表示本数06"), nullptr);
    ChartWindow& kagi = ChartWindowOf(4);
    // The kagi window has bar-count items up to 09, an issue-count item and kCellCount grid cells
    // with their own titles.
    EXPECT_EQ(kagi.MenuItem("MNU_表示本数09")->text(), "100本");
    EXPECT_EQ(kagi.MenuItem("MNU_表示銘柄数004")->text(), " 4銘柄");
    EXPECT_TRUE(kagi.MenuItem("MNU_表示本数04")->isChecked());
    EXPECT_EQ(kagi.findChildren<QWidget*>("PIC_MCht").size(), kCellCount);
    EXPECT_EQ(kagi.PricePane().font().family(), "IPAGothic");
    const QList<QWidget*> titles = kagi.findChildren<QWidget*>("TXT_Title");
    ASSERT_EQ(titles.size(), kCellCount);
    EXPECT_EQ(titles[0]->font().family(), "IPAPGothic");
    // Back to front inside the container: the cells' frames, titles, the panes, the cells,
    // the print copy and the corner box.
    QStringList stacking;
    // Qt keeps a widget's children in stacking order, back to front, and raise and lower reorder
    // that list.
    for (QObject* child : kagi.Container().children()) {
        const QString name = child->objectName();
        // Only the first of each run of same-named siblings is kept, so the kCellCount cells count
        // once.
        if (stacking.isEmpty() || stacking.back() != name) stacking << name;
    }
    EXPECT_EQ(stacking,
              (QStringList{"LBL_Border", "TXT_Title", "PIC_Cht10", "PIC_Cht20", "PIC_Cht11",
                           "PIC_Cht30", "PIC_MCht", "PIC_Cht00", "PIC_Cht31"}));

    // The view moves the marks; a window destroyed by 閉じる comes back with the creation ones.
    SelectRows(1, 1);
    Press(5);
    // Opening the daily view moves the bar-count mark from 00 to 02.
    EXPECT_TRUE(FindChartWindow(5)->MenuItem("MNU_表示本数02")->isChecked());
    EXPECT_FALSE(FindChartWindow(5)->MenuItem("MNU_表示本数00")->isChecked());
    FindChartWindow(5)->MenuItem("MNU_終了")->trigger();
    // After 閉じる a new window is built, with the creation marks and the judgement colour on its
    // first barrier.
    ChartWindow& again = ChartWindowOf(5);
    EXPECT_TRUE(again.MenuItem("MNU_表示本数00")->isChecked());
    EXPECT_FALSE(again.MenuItem("MNU_表示本数02")->isChecked());
    EXPECT_TRUE(again.MenuItem("MNU_表示銘柄数001")->isChecked());
    EXPECT_EQ(OverlayOf(5).SHP_関門10[0].BorderColor, kJudgementKanmonColour);
}

TEST_F(ChartViewsTest, BarCountMarksStatusFormsAndThePointer) {
    SelectRows(1, 1);
    Press(5);
    struct Case {
        int view;
        int active;  // the chart window the user works in
        int count;
        const char* status;
        int changedKind;
        const char* marked;
    };
    // Each case gives the view, the window made active, the new count, the expected status, the
    // kind whose count changes and the item that must be checked. The cases run in order: 160 from
    // the second case and 30 from the fourth show up in the later composite status lines.
    const Case cases[] = {
        {5, 5, 200, "200 本表示", 5, "MNU_表示本数03"},
        {5, 5, 160, "160 本表示", 5, "MNU_表示本数02"},
        {4, 4, 75, "75 本表示", 4, "MNU_表示本数04"},
        {8, 4, 30, "日足：160 本表示　　鈎足：30 本表示", 4, "MNU_表示本数02"},
        {11, 7, 100, "鈎：30, 日：160, 週：150, 月：100本表示", 7, "MNU_表示本数01"},
    };
    for (const Case& c : cases) {
        Views().ViewKind = c.view;
        ChartWindow& active = ChartWindowOf(c.active);
        // The sub-window is shown and made active, because in views 8 and 11 the count goes to the
        // active window's kind.
        ChartSubWindow(active)->show();
        MainFrame().ClientArea()->setActiveSubWindow(ChartSubWindow(active));
        SetBarCount(c.count);
        EXPECT_EQ(Views().DisplayCount[KindIndex(c.changedKind)], c.count) << c.view;
        EXPECT_EQ(MainStatusPanel(3), c.status) << c.view;
        EXPECT_TRUE(ChartWindowOf(c.changedKind).MenuItem(c.marked)->isChecked()) << c.view;
        // The wait cursor is restored after each count change.
        EXPECT_NE(MainFrame().cursor().shape(), Qt::WaitCursor);
    }
}

TEST_F(ChartViewsTest, CommandsAskTheMenuOfTheViewsWindow) {
    Views().ViewKind = 5;
    // With no daily window yet, command 18 is answered as a fresh window would answer it.
    EXPECT_TRUE(IsCommandEnabled(18));  // no window yet: as a fresh one
    SelectRows(1, 1);
    Press(5);
    EXPECT_TRUE(IsCommandEnabled(18));
    // Switching to view 8 and setting the menus again disables 18 and leaves 16 enabled.
    Views().ViewKind = 8;
    SetChartMenus(*FindChartWindow(5));
    EXPECT_FALSE(IsCommandEnabled(18));
    EXPECT_TRUE(IsCommandEnabled(16));
    // TextDataMode -1 disables command 14, but the ユーザ設定 item stays enabled. Both values are reset
    // after.
    TextData().TextDataMode = -1;
    Views().ViewKind = 5;
    SetChartMenus(*FindChartWindow(5));
    EXPECT_FALSE(IsCommandEnabled(14));
    EXPECT_TRUE(FindChartWindow(5)->MenuItem("MNU_ユーザ設定")->isEnabled());
    TextData().TextDataMode = 0;
    Views().ViewKind = 3;
    EXPECT_TRUE(IsCommandEnabled(18));
}

TEST_F(ChartViewsTest, PeriodBarSettersUserChangesAndTheKagiClamp) {
    SelectRows(1, 1);
    Press(5);
    ChartWindow& daily = *FindChartWindow(5);
    QScrollBar& bar = daily.PeriodBar();
    struct Case {
        int maximum;
        int value;
        bool enabled;
    };
    // Each pair is the maximum passed in and the expected maximum, value and enabled state. The
    // value sits ten below the maximum, floored at 0: 160 gives 150 and 5 gives 0. A negative
    // maximum gives 0 and a disabled bar.
    const std::pair<int, Case> setters[] = {
        {160, {160, 150, true}}, {-20, {0, 0, false}}, {5, {5, 0, true}}, {20, {20, 10, true}}};
    const int drawn = Views().ChartDrawings[1];
    for (const auto& [maximum, expected] : setters) {
        SetPeriodScroll(daily, maximum, kScrollMargin);
        EXPECT_EQ(bar.maximum(), expected.maximum) << maximum;
        EXPECT_EQ(bar.value(), expected.value) << maximum;
        EXPECT_EQ(bar.isEnabled(), expected.enabled) << maximum;
        EXPECT_EQ(Series().DailySeries.FirstShownPoint, expected.value) << maximum;
    }
    // The setters move FirstShownPoint but draw nothing; only the user's setValue below draws,
    // once.
    EXPECT_EQ(Views().ChartDrawings[1], drawn);
    // The setters leave the Arrows property at 0; user moves set it to 2 at value 0 and to 1 at
    // value 20.
    EXPECT_EQ(bar.property("Arrows").toInt(), 0);
    bar.setValue(0);
    EXPECT_EQ(bar.property("Arrows").toInt(), 2);
    EXPECT_EQ(Views().ChartDrawings[1], drawn + 1);
    bar.setValue(20);
    EXPECT_EQ(bar.property("Arrows").toInt(), 1);
    EXPECT_EQ(Series().DailySeries.FirstShownPoint, 20);

    Press(4);
    ChartWindow& kagi = *FindChartWindow(4);
    const int32_t strokes = Series().KagiSeries.Count;
    ASSERT_GT(strokes, 2);
    const int kagiDrawn = Views().ChartDrawings[0];
    kagi.PeriodBar().setMaximum(strokes + 5);
    // A value past the last stroke comes back as strokes - 1, and the chart is still drawn once.
    kagi.PeriodBar().setValue(strokes + 2);
    EXPECT_EQ(kagi.PeriodBar().value(), strokes - 1);
    EXPECT_EQ(Views().ChartDrawings[0], kagiDrawn + 1);
    // The drawing pulls the first stroke back so that at most ten slots stay empty.
    EXPECT_EQ(Series().KagiSeries.FirstShownPoint, std::max(0, strokes - 50));
}

// At the right end of a long kagi chart, 次 to an issue with fewer strokes: the scroll bar's
// clamp pulls the value back inside the setter, and the step still draws the chart once.
TEST_F(ChartViewsTest, ANextIssueWithFewerStrokesDrawsTheKagiChartOnce) {
    // Twelve rows allow eleven 次 steps, which is why the loop stops at 11.
    SelectRows(5, 16);
    Press(4);
    ChartWindow& kagi = *FindChartWindow(4);
    // The first bar-count item is picked before the loop, so each issue is drawn with that count.
    kagi.MenuItem("MNU_表示本数00")->trigger();
    bool seen = false;
    for (int step = 0; step < 11 && !seen; ++step) {
        QScrollBar& bar = kagi.PeriodBar();
        // The bar goes to its right end, so an issue with fewer strokes has a maximum below the
        // old value.
        bar.setValue(bar.maximum());
        const int32_t before = Series().KagiSeries.Count;
        const int drawn = Views().ChartDrawings[0];
        Press(25);
        // Issues with as many strokes or more tell nothing, so the loop moves on until one has
        // fewer.
        if (Series().KagiSeries.Count >= before) continue;
        seen = true;
        EXPECT_EQ(Views().ChartDrawings[0], drawn + 1) << "step " << step;
        EXPECT_LT(kagi.PeriodBar().value(), Series().KagiSeries.Count);
    }
    EXPECT_TRUE(seen) << "no issue with fewer strokes than the one before it";
    EXPECT_TRUE(sink.Shown().empty());
}

TEST_F(ChartViewsTest, TheFrameBarsAndTheTransferState) {
    MDF_メイン& frame = MainFrame();
    QToolBar* toolbar = frame.Toolbar();
    EXPECT_EQ(toolbar->objectName(), "TLB_menu");
    // The toolbar height is 885 twips in pixels.
    EXPECT_EQ(toolbar->height(), TwipsToPixels(885));
    EXPECT_TRUE(frame.ToolbarButton(1)->isSeparator());
    EXPECT_EQ(frame.ToolbarButton(22)->text(), "ﾎﾟｰﾄF");
    EXPECT_TRUE(frame.ToolbarButton(22)->isVisible());
    EXPECT_FALSE(frame.ToolbarButton(21)->isVisible());
    EXPECT_TRUE(frame.LineToolbar()->isHidden());
    EXPECT_EQ(frame.LineToolbar()->objectName(), "TLB_斜線関門");
    EXPECT_EQ(frame.MaStatusBar()->objectName(), "STA_MA");
    EXPECT_EQ(frame.statusBar()->objectName(), "STA_Main");
    EXPECT_EQ(frame.centralWidget(), frame.ClientArea());
    // Each pair is a state passed in and the InetState expected after. 1 leaves 0; 11 and 12 are
    // kept; 8 and 10 leave the last kept value.
    const std::pair<int, int> states[] = {{1, 0}, {11, 11}, {8, 11}, {12, 12}, {10, 12}};
    for (const auto& [state, kept] : states) {
        frame.Inet1_StateChanged(state);
        EXPECT_EQ(Views().InetState, kept) << state;
    }
}

TEST_F(ChartViewsTest, AVisibleLineToolbarMakesTheChartWindowTaller) {
    SelectRows(1, 1);
    Press(5);
    const int plain = ChartSubWindow(*FindChartWindow(5))->height();
    // Without the line toolbar, the window is exactly the viewport's height.
    EXPECT_EQ(plain, MainFrame().ClientArea()->viewport()->height());
    MainFrame().LineToolbar()->show();
    // The view is opened again so the layout runs with the toolbar visible.
    Press(5);
    // The client area lost the toolbar's height; the window keeps its height beyond it.
    const int client = MainFrame().ClientArea()->viewport()->height();
    EXPECT_EQ(client, plain - MainFrame().LineToolbar()->height());
    EXPECT_EQ(ChartSubWindow(*FindChartWindow(5))->height(), plain);
}

TEST_F(ChartViewsTest, ACloseDuringAViewWaitsForItAndShutsDownOnce) {
    SelectRows(1, 1);
    {
        // While the hold lives, a close marks the cancel request (-1) and keeps the frame up;
        // ending the scope ends the program once.
        FrameCloseHold hold;
        Press(5);
        MainFrame().close();
        EXPECT_EQ(programEnds, 0);
        EXPECT_EQ(Progress().CancelRequested, -1);
        EXPECT_TRUE(MainFrame().isVisible());
    }
    EXPECT_EQ(programEnds, 1);
    // The closing frame lays nothing out.
    const auto drawn = Views().ChartDrawings;
    MainFrame().resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(Views().ChartDrawings, drawn);
}

TEST_F(ChartViewsTest, PicturesOfTheFourViews) {
    SelectRows(1, 1);
    for (const int code : {4, 5, 6, 7}) {
        Press(code);
        QCoreApplication::processEvents();
        ChartWindow& window = *FindChartWindow(code);
        // Each view's grab is saved as a PNG in the binary directory for viewing; only the pane
        // checks below decide the result.
        const QImage image = window.grab().toImage();
        const std::string path = BinaryDir() + "/chartviews_" + std::to_string(code) + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        const QImage price = window.Pane("PIC_Cht10")->image();
        // The price pane's background is white; grid lines are silver, candles red or blue.
        bool white = false;
        bool silver = false;
        bool coloured = false;
        for (int y = 0; y < price.height(); y += 1) {
            // Every third column is scanned, which is enough to find the colours.
            for (int x = 0; x < price.width(); x += 3) {
                const QColor c = price.pixelColor(x, y);
                white |= c == QColor(Qt::white);
                silver |= c == QColor(192, 192, 192);
                // Kagi strokes may also be black, so code 4 accepts black as a chart colour.
                coloured |= c == QColor(255, 0, 0) || c == QColor(0, 0, 255) ||
                            (code == 4 && c == QColor(0, 0, 0));
            }
        }
        EXPECT_TRUE(white) << code;
        EXPECT_TRUE(silver) << code;
        EXPECT_TRUE(coloured) << code;
        // The kagi view has no volume bars.
        if (code == 4) continue;
        // Volume bars are green at the bottom of the volume pane.
        const QImage volume = window.Pane("PIC_Cht20")->image();
        bool green = false;
        for (int x = 0; x < volume.width(); ++x)
            green |= volume.pixelColor(x, volume.height() - 2) == QColor(0, 255, 0);
        EXPECT_TRUE(green) << code;
    }
}

}  // namespace
