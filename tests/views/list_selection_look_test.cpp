// ctest-labels: looks
// The issue list with every row selected, as the user sees it: the rows read as selected and
// the empty area below them keeps the grid's own colour.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>

#include "views/chart_view_fixture.h"

namespace {

QColor ColourOf(uint32_t number) {
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

// The share of the pixels of `area` in `shot` that have `colour`.
double ShareOf(const QImage& shot, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += shot.pixelColor(x, y) == colour;
    return static_cast<double>(count) / (area.width() * area.height());
}

class ListSelectionLook : public ::testing::Test {
  protected:
    void SetUp() override {
        KABUTO_REQUIRE_MARKET(market_);
        ShowWholeListInFrame(1000, 700);
    }
    void TearDown() override {
        DestroyMainFrame();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MarketFixture market_{TestEngine::Sqlite, MarketSpec{3, 5}};
};

}  // namespace

TEST_F(ListSelectionLook, OnlyTheRowsTurnTheSelectionColour) {
    FlexGrid& grid = SelectionWindow().Grid();
    const QColor background = ColourOf(grid.BackColor());
    SelectionWindow().MenuItem("MNU_全選択")->trigger();
    ASSERT_EQ(grid.RowSel(), grid.Rows() - 1);

    const QImage shot = grid.grab().toImage();
    shot.save(QStringLiteral("/tmp/gridinput-list-all-selected.png"));
    const QPoint origin = grid.viewport()->mapTo(&grid, QPoint(0, 0));
    const int lastRow = grid.model()->rowCount() - 1;
    const int rowsEnd = grid.rowViewportPosition(lastRow) + grid.rowHeight(lastRow);
    const QRect viewport = grid.viewport()->rect();
    const QRect rows(origin.x(), origin.y(), viewport.width(), rowsEnd);
    const QRect below(origin.x(), origin.y() + rowsEnd + 1, viewport.width(),
                      viewport.height() - rowsEnd - 1);
    ASSERT_GT(below.height(), rowsEnd) << "the list fills the grid";
    const QColor selection = ColourOf(grid.BackColorSel());
    EXPECT_GT(ShareOf(shot, rows, selection), 0.5) << "the rows read as selected";
    EXPECT_EQ(ShareOf(shot, below, selection), 0.0);
    EXPECT_EQ(ShareOf(shot, below, background), 1.0);
}
