// ctest-labels: datatable edges
// The wheel over the data table's own scroll bar: the open editor commits first, a refused
// value holds the list still, and an accepted one moves it by one row, as over the cells.
// A press on the scroll bar commits the same way before the list moves.
#include <QScrollBar>

#include "data_table_fixture.h"
#include "support/scroll_bar.h"
#include "support/wheel.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, DataTableTest, testing::Values(TestEngine::Sqlite));

namespace {

// The first row's volume typed over the editor's text, the editor opened first if need be.
QLineEdit* TypeVolume(FRM_データ表& window, const char* text) {
    QLineEdit* editor = window.findChild<QLineEdit*>("TXT_Edit");
    if (!editor->isVisible()) {
        window.Grid().SetRow(1);
        window.Grid().SetCol(kDtColVolume);
        window.FGR_日次_DblClick();
    }
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromUtf8(text));
    return editor;
}

}  // namespace

TEST_P(DataTableTest, ANotchOverTheScrollBarCommitsTheEditorFirst) {
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        FlexGrid& grid = window.Grid();
        QScrollBar* bar = grid.verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        TypeVolume(window, "0");
        sink_.Expect(MsgKind::Warn, kDtAboveZero);
        TurnWheel(bar, -120);
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(grid.TopRow(), 1);
        EXPECT_TRUE(TextEditor(window)->isVisible());

        TypeVolume(window, "42");
        TurnWheel(bar, -120);
        EXPECT_EQ(grid.TopRow(), 2);
        EXPECT_FALSE(TextEditor(window)->isVisible());
        EXPECT_EQ(grid.TextMatrix(1, kDtColVolume), "42");
        TurnWheel(bar, 120);
        EXPECT_EQ(grid.TopRow(), 1);
    });
    EXPECT_TRUE(sink_.AllShown());
}

TEST_P(DataTableTest, APressOnTheScrollBarCommitsTheEditorBeforeTheListMoves) {
    const std::pair<QStyle::SubControl, int> presses[] = {{QStyle::SC_ScrollBarSlider, 60},
                                                          {QStyle::SC_ScrollBarAddPage, 0},
                                                          {QStyle::SC_ScrollBarAddLine, 0}};
    for (const auto& [part, drag] : presses) {
        SCOPED_TRACE(part);
        WithIssueTable(kLongIssue, [&, part = part, drag = drag](FRM_データ表& window) {
            FlexGrid& grid = window.Grid();
            QScrollBar* bar = grid.verticalScrollBar();
            ASSERT_TRUE(bar->isVisible());
            QLineEdit* editor = TypeVolume(window, "0");
            sink_.Expect(MsgKind::Warn, kDtAboveZero);
            PressScrollBar(bar, part, drag);
            EXPECT_TRUE(sink_.AllShown());
            EXPECT_EQ(grid.TopRow(), 1) << "a refused value holds the list still";
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->text(), "0");

            TypeVolume(window, "42");
            PressScrollBar(bar, part, drag);
            EXPECT_GT(grid.TopRow(), 1);
            EXPECT_FALSE(editor->isVisible());
            EXPECT_EQ(grid.TextMatrix(1, kDtColVolume), "42");
        });
        EXPECT_TRUE(sink_.AllShown());
    }
}
