// ctest-labels: datatable edges
// The wheel over the data table's own scroll bar: the open editor commits first, a refused
// value holds the list still, and an accepted one moves it by one row, as over the cells.
#include <QScrollBar>

#include "data_table_fixture.h"
#include "support/wheel.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, DataTableTest, testing::Values(TestEngine::Sqlite));

TEST_P(DataTableTest, ANotchOverTheScrollBarCommitsTheEditorFirst) {
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        FlexGrid& grid = window.Grid();
        QScrollBar* bar = grid.verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        grid.SetRow(1);
        grid.SetCol(kDtColVolume);
        window.FGR_日次_DblClick();
        QTest::keyClicks(TextEditor(window), QStringLiteral("0"));
        sink_.Expect(MsgKind::Warn, kDtAboveZero);
        TurnWheel(bar, -120);
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(grid.TopRow(), 1);
        EXPECT_TRUE(TextEditor(window)->isVisible());

        TextEditor(window)->selectAll();
        QTest::keyClicks(TextEditor(window), QStringLiteral("42"));
        TurnWheel(bar, -120);
        EXPECT_EQ(grid.TopRow(), 2);
        EXPECT_FALSE(TextEditor(window)->isVisible());
        EXPECT_EQ(grid.TextMatrix(1, kDtColVolume), "42");
        TurnWheel(bar, 120);
        EXPECT_EQ(grid.TopRow(), 1);
    });
    EXPECT_TRUE(sink_.AllShown());
}
