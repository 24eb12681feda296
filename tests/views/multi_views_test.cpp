// ctest-labels: multiview
// The multi-issue views in the main frame, offscreen, on the synthetic market: pages of
// the selection, stepping, the issue-count and display-count items, a failing cell, the
// return to one issue and a burst of resizes.
#include "views/multi_views.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/state.h"
#include "support/checkout_paths.h"
#include "ui/frame_access.h"
#include "views/chart_view_fixture.h"
#include "views/chart_views.h"
#include "views/chart_window.h"
#include "views/view_rules.h"

namespace {

// The info message that follows the load warning when a page stops early; the sink matches its
// full text.
constexpr const char* kInterrupted = "処理が中断されました。";

// The helpers find a cell's parts by index and compare them against the list's own titles, so the
// tests don't depend on fixed issue names.
class MultiViewsTest : public ChartViewFixture {
  protected:
    // Rows first .. last of the list chosen and the daily view of the first opened.
    void OpenDaily(int first, int last) {
        // ASSERT_EQ inside a void helper returns only from the helper, so a failed open is
        // recorded but the calling test keeps running.
        SelectRows(first, last);
        Press(5);
        ASSERT_EQ(Views().ViewKind, 5);
    }
    void Choose(int kind, const char* item) { FindChartWindow(kind)->MenuItem(item)->trigger(); }
    // Every title box has the same object name, so the box for a cell is picked by its "Index"
    // property. This returns null when no cell has that index, so callers pass only indices below
    // the page size.
    QLineEdit* TitleBox(int kind, int index) {
        for (auto* box : FindChartWindow(kind)->findChildren<QLineEdit*>("TXT_Title")) {
            if (box->property("Index").toInt() == index) return box;
        }
        return nullptr;
    }
    std::string CellTitle(int kind, int index) {
        return TitleBox(kind, index)->text().toStdString();
    }
    // A cell is blank only if every pixel is pure white (255, 255, 255). A single drawn pixel
    // makes it not blank, and an image with no pixels counts as blank.
    bool CellBlank(int kind, int index) {
        const QImage image = FindChartWindow(kind)->Cell(index).image();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
        }
        return true;
    }
    // The titles of the list rows first .. last, in order.
    std::vector<std::string> TitlesOfRows(int first, int last) {
        // Each row goes through PositionOfRow before its title is read, so the titles follow the
        // list's order. For example, rows 2 to 10 give the nine titles of a full page of nine.
        std::vector<std::string> titles;
        for (int row = first; row <= last; ++row) titles.push_back(TitleAt(PositionOfRow(row)));
        return titles;
    }
    // The issue ID of one list row, used in SQL that removes or blanks that issue's daily data.
    std::string IssueIdOfRow(int row) {
        return FieldText(IssueList().IssueListRecordset->Row(PositionOfRow(row)).at(kField銘柄ID));
    }
    // Cells 0 .. titles-1 carry these titles and a chart; the cells after them up to `issues`
    // are empty.
    void ExpectPage(int kind, const std::vector<std::string>& titles, int issues) {
        // With a page of nine and one title (row 11 after stepping), cell 0 must carry that title
        // and a drawing, and cells 1 to 8 an empty title and only white.
        for (int i = 0; i < issues; ++i) {
            const bool used = i < static_cast<int>(titles.size());
            EXPECT_EQ(CellTitle(kind, i), used ? titles[i] : "") << "cell " << i;
            EXPECT_EQ(CellBlank(kind, i), !used) << "cell " << i;
        }
    }
    // Runs on the daily connection and discards the recordset. As in OpenDaily, the ASSERT ends
    // only this helper.
    void Execute(std::string sql) {
        RecordsetPtr rs;
        ASSERT_TRUE(ExecuteSql(Database().DailyConnection, sql, rs)) << sql;
    }
};

// Rows 2 to 11 are ten issues. At nine per page that makes two pages, starting at positions 0 and
// 9.
TEST_F(MultiViewsTest, PagesOfNineThroughTenIssuesAndBack) {
    OpenDaily(2, 11);
    Choose(5, "MNU_表示銘柄数009");
    // The multi-issue kind is the single kind plus 100, so daily 5 becomes 105.
    EXPECT_EQ(Views().ViewKind, 105);
    // Slot 1 holds the daily kind's issue count.
    EXPECT_EQ(Views().IssuesPerWindow[1], 9);
    EXPECT_EQ(Caption(), "[日足]   複数銘柄表示");
    EXPECT_TRUE(FindChartWindow(5)->MenuItem("MNU_表示銘柄数009")->isChecked());
    EXPECT_FALSE(FindChartWindow(5)->MenuItem("MNU_表示銘柄数001")->isChecked());
    // In the multi-issue view the period bar and the single-chart pane are hidden, and the title
    // boxes cannot be edited.
    EXPECT_FALSE(FindChartWindow(5)->PeriodBar().isVisible());
    EXPECT_FALSE(FindChartWindow(5)->Pane("PIC_Cht10")->isVisible());
    EXPECT_TRUE(TitleBox(5, 0)->isReadOnly());
    ExpectPage(5, TitlesOfRows(2, 10), 9);
    EXPECT_EQ(IssueSelection().CurrentIssuePos, 0);

    // Next moves the start by nine, from 0 to 9, and that page holds only row 11, with the other
    // eight cells empty.
    Press(25);
    EXPECT_EQ(IssueSelection().CurrentIssuePos, 9);
    ExpectPage(5, TitlesOfRows(11, 11), 9);
    // No page starts past the last issue.
    Press(25);
    // Another step would start at 9 + 9 = 18, past the last position 9, so the start stays at 9.
    EXPECT_EQ(IssueSelection().CurrentIssuePos, 9);
    Press(24);
    EXPECT_EQ(IssueSelection().CurrentIssuePos, 0);
    ExpectPage(5, TitlesOfRows(2, 10), 9);
    // No message may appear anywhere in the test.
    EXPECT_TRUE(sink.Shown().empty());
}

// Three issues on a page of twelve, checked for each of the four single kinds 4 to 7.
TEST_F(MultiViewsTest, ThreeIssuesOnAPageOfTwelveAndEveryKind) {
    struct Case {
        int kind;
        const char* caption;
    };
    const Case cases[] = {{4, "[鈎足]   複数銘柄表示"},
                          {5, "[日足]   複数銘柄表示"},
                          {6, "[週足]   複数銘柄表示"},
                          {7, "[月足]   複数銘柄表示"}};
    for (const Case& c : cases) {
        // Each case goes back to the list first, because the case before left a multi-issue view
        // open.
        ShowSelectionList();
        SelectRows(5, 7);
        Press(c.kind);
        Choose(c.kind, "MNU_表示銘柄数012");
        EXPECT_EQ(Views().ViewKind, c.kind + 100);
        EXPECT_EQ(Caption(), c.caption);
        ExpectPage(c.kind, TitlesOfRows(5, 7), 12);
        // Every cell lies in the window: twelve cells in three rows of four.
        ChartWindow& window = *FindChartWindow(c.kind);
        // Cell 11 ends inside the container. Cell 11 lies right of cell 10, so the two share a
        // row. Cell 4 has cell 0's left edge, so a new row starts every four cells.
        const QRect last = window.Cell(11).geometry();
        EXPECT_LE(last.bottom(), window.Container().height()) << c.kind;
        EXPECT_GT(last.left(), window.Cell(10).geometry().left());
        EXPECT_EQ(window.Cell(4).geometry().left(), window.Cell(0).geometry().left());
    }
    EXPECT_TRUE(sink.Shown().empty());
}

// Rows 2 to 9 are eight issues, at positions 0 to 7. Four steps in the single view give position
// 4, and the page of four starts there, showing rows 6 to 9.
TEST_F(MultiViewsTest, APageStartsAtTheIssueShownAndOneIssueReturnsToIt) {
    OpenDaily(2, 9);
    for (int i = 0; i < 4; ++i) Press(25);
    ASSERT_EQ(IssueSelection().CurrentIssuePos, 4);
    Choose(5, "MNU_表示銘柄数004");
    ExpectPage(5, TitlesOfRows(6, 9), 4);
    // Previous from position 4 with four per page gives 4 − 4 = 0.
    Press(24);
    EXPECT_EQ(IssueSelection().CurrentIssuePos, 0);
    ExpectPage(5, TitlesOfRows(2, 5), 4);
    // The first next returns to position 4. The second would start at 8, past the last position 7,
    // so the start stays at 4.
    Press(25);
    Press(25);
    ASSERT_EQ(IssueSelection().CurrentIssuePos, 4);

    // Going back to one issue shows the first issue of the page: position 4, which is row 6.
    Choose(5, "MNU_表示銘柄数001");
    EXPECT_EQ(Views().ViewKind, 5);
    EXPECT_EQ(Views().IssuesPerWindow[1], 1);
    EXPECT_EQ(Caption(), "[日足]   " + TitleAt(PositionOfRow(6)));
    ChartWindow& window = *FindChartWindow(5);
    EXPECT_TRUE(window.MenuItem("MNU_表示銘柄数001")->isChecked());
    EXPECT_FALSE(window.MenuItem("MNU_表示銘柄数004")->isChecked());
    EXPECT_TRUE(window.Pane("PIC_Cht10")->isVisible());
    EXPECT_FALSE(window.Cell(0).isVisible());
    EXPECT_TRUE(window.PeriodBar().isVisible());
    // One issue while one is shown shows it again.
    Choose(5, "MNU_表示銘柄数001");
    EXPECT_EQ(Views().ViewKind, 5);
    EXPECT_TRUE(window.MenuItem("MNU_表示銘柄数001")->isChecked());
    EXPECT_TRUE(sink.Shown().empty());
}

// Rows 2 to 12 are eleven issues, and the first page holds nine of them.
TEST_F(MultiViewsTest, AFailingThirdCellEndsThePageWithTheCellsAfterItEmpty) {
    OpenDaily(2, 12);
    Choose(5, "MNU_表示銘柄数009");
    ExpectPage(5, TitlesOfRows(2, 10), 9);
    // A close without a value makes the third issue's load fail with a warning.
    Execute("UPDATE TBL日次 SET 終値=NULL WHERE 銘柄ID='" + IssueIdOfRow(4) + "'");
    // The sink expects a warning and then the interrupt message, in that order.
    sink.Expect(MsgKind::Warn).Expect(MsgKind::Info, kInterrupted);
    // The display-count item redraws the page, which reloads each issue and reaches the broken
    // one.
    Choose(5, "MNU_表示本数03");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 2u);
    EXPECT_EQ(Caption(), "[日足]   複数銘柄表示");
    EXPECT_EQ(Views().ViewKind, 105);
    // The page stays at position 0. The failing cell keeps its title but draws nothing, and the
    // cells after it get neither a title nor a chart.
    EXPECT_EQ(IssueSelection().CurrentIssuePos, 0);
    EXPECT_FALSE(CellBlank(5, 0));
    EXPECT_FALSE(CellBlank(5, 1));
    EXPECT_EQ(CellTitle(5, 2), TitleAt(PositionOfRow(4)));
    EXPECT_TRUE(CellBlank(5, 2));
    for (int i = 3; i < 9; ++i) {
        EXPECT_EQ(CellTitle(5, i), "") << i;
        EXPECT_TRUE(CellBlank(5, i)) << i;
    }
    // The last cell stays visible, so the layout of nine is kept even though the drawing stopped.
    EXPECT_TRUE(FindChartWindow(5)->Cell(8).isVisible());
}

// An issue with no daily rows causes no message. Its cell gets a title but no chart, and the cells
// after it still draw.
TEST_F(MultiViewsTest, AnIssueWithoutRowsLeavesItsCellEmptyAndCountsAsDrawn) {
    OpenDaily(2, 5);
    Execute("DELETE FROM TBL日次 WHERE 銘柄ID='" + IssueIdOfRow(3) + "'");
    Choose(5, "MNU_表示銘柄数004");
    EXPECT_TRUE(sink.Shown().empty());
    EXPECT_EQ(CellTitle(5, 1), TitleAt(PositionOfRow(3)));
    EXPECT_TRUE(CellBlank(5, 1));
    EXPECT_FALSE(CellBlank(5, 0));
    EXPECT_FALSE(CellBlank(5, 2));
    EXPECT_FALSE(CellBlank(5, 3));
    // The kagi cell of the same issue stays empty too.
    Execute("DELETE FROM TBL日次 WHERE 銘柄ID='" + IssueIdOfRow(4) + "'");
    Press(4);
    Choose(4, "MNU_表示銘柄数004");
    EXPECT_TRUE(sink.Shown().empty());
    EXPECT_TRUE(CellBlank(4, 2));
    EXPECT_FALSE(CellBlank(4, 3));
}

// PageDrawings counts redraws of a whole page and ChartDrawings counts single-chart draws. Slot 1
// of each belongs to the daily kind.
TEST_F(MultiViewsTest, ACountItemRedrawsThePageOnlyAndAResizeBurstRedrawsItOnce) {
    OpenDaily(2, 11);
    ChartWindow& window = *FindChartWindow(5);
    // The period bar's maximum is saved to show that a count item on a page leaves the bar
    // unchanged.
    const int maximum = window.PeriodBar().maximum();
    Choose(5, "MNU_表示銘柄数009");
    // copy() gives the saved image its own pixels, so the later comparison sees the redraw.
    const QImage before = window.Cell(0).image().copy();
    const int singleDrawn = Views().ChartDrawings[1];
    const int pages = Views().PageDrawings[1];
    // Item 00 gives a display count of 50, which the status panel shows.
    Choose(5, "MNU_表示本数00");
    EXPECT_EQ(Views().DisplayCount[1], 50);
    EXPECT_EQ(MainStatusPanel(3), "50 本表示");
    EXPECT_EQ(Views().PageDrawings[1], pages + 1);
    EXPECT_EQ(Views().ChartDrawings[1], singleDrawn);
    EXPECT_EQ(window.PeriodBar().maximum(), maximum);
    EXPECT_FALSE(window.PeriodBar().isVisible());
    EXPECT_FALSE(window.Pane("PIC_Cht10")->isVisible());
    EXPECT_NE(window.Cell(0).image(), before);
    EXPECT_EQ(Views().ViewKind, 105);

    const int width = window.Cell(0).width();
    // Four resizes in a row followed by event processing must add only one page draw, so the total
    // becomes pages + 2. The cells are narrower after the final width than before.
    for (const int w : {1000, 1050, 1100, 1150}) MainFrame().resize(w, 760);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Views().PageDrawings[1], pages + 2);
    EXPECT_EQ(Views().ChartDrawings[1], singleDrawn);
    EXPECT_LT(window.Cell(0).width(), width);
    EXPECT_EQ(Views().ViewKind, 105);
    ExpectPage(5, TitlesOfRows(2, 10), 9);
    EXPECT_TRUE(sink.Shown().empty());
}

// Saves pictures of four page layouts to the build directory. The test checks only that each save
// succeeds and that no message appears.
TEST_F(MultiViewsTest, PicturesOfPages) {
    struct Case {
        int kind;
        const char* item;
        const char* name;
    };
    const Case cases[] = {{5, "MNU_表示銘柄数004", "daily4"},
                          {5, "MNU_表示銘柄数009", "daily9"},
                          {5, "MNU_表示銘柄数012", "daily12"},
                          {4, "MNU_表示銘柄数009", "kagi9"}};
    // Twelve rows are selected, so even the page of twelve is full.
    SelectRows(1, 12);
    for (const Case& c : cases) {
        Press(c.kind);
        Choose(c.kind, c.item);
        QCoreApplication::processEvents();
        const std::string path = BinaryDir() + "/multiview_" + c.name + ".png";
        EXPECT_TRUE(FindChartWindow(c.kind)->grab().save(QString::fromStdString(path)));
    }
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
