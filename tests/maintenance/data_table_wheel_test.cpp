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

// A resized window moves the list without a scroll: taller, the rows above come into view
// and push the edited cell down; shorter, the cell would drop out of view. Either way the
// edit stays open over its cell, with what was typed.
TEST_P(DataTableTest, AResizedWindowKeepsTheOpenEditOverItsCell) {
    for (const int grow : {300, -150}) {
        SCOPED_TRACE(grow);
        WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
            FlexGrid& grid = window.Grid();
            QScrollBar* bar = grid.verticalScrollBar();
            ASSERT_TRUE(bar->isVisible());
            // Taller: the list at its end, where a larger window must move it. Shorter: the
            // lowest whole row in view.
            if (grow > 0) bar->setValue(bar->maximum());
            const int row = grow > 0 ? grid.Rows() - 1 : grid.TopRow() + 10;
            grid.SetRow(row);
            grid.SetCol(kDtColVolume);
            window.FGR_日次_DblClick();
            QLineEdit* editor = TextEditor(window);
            ASSERT_TRUE(editor->isVisible());
            QTest::keyClicks(editor, "42");

            window.resize(window.width(), window.height() + grow);
            QApplication::processEvents();

            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->text(), "42");
            const QRect cell = grid.visualRect(grid.currentIndex());
            EXPECT_TRUE(grid.viewport()->rect().contains(cell)) << "the cell stays in view";
            EXPECT_EQ(editor->geometry(),
                      QRect(grid.viewport()->mapTo(&window, cell.topLeft()), cell.size()))
                << "the editor stays over its cell";
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_EQ(grid.TextMatrix(row, kDtColVolume), "42");
        });
    }
    EXPECT_TRUE(sink_.AllShown());
}
