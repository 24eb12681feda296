// ctest-labels: looks datatable
// Boxes and columns show their longest value whole in their own fonts: the watch number
// box beside its spinner, and the data table's value columns and date pickers at the
// window's own size.
#include <QFontMetrics>
#include <QPushButton>

#include "data_table_fixture.h"
#include "maintenance/state.h"
#include "maintenance/watch_number_dialog.h"
#include "support/grid_cells.h"
#include "ui/list_dialogs.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, DataTableTest, testing::Values(TestEngine::Sqlite));

namespace {

// The width text takes in the box's own font, with the cursor after it.
int Needed(const QLineEdit& box, const QString& text) {
    return QFontMetrics(box.font()).horizontalAdvance(text) + 1;
}

}  // namespace

TEST_P(DataTableTest, TheValueColumnsShowTheirLongestValuesWholeAtTheWindowsSize) {
    // The price editor takes nine digits, the volume editor eleven.
    const double price = 999999999.0;
    InsertDaily(kLongIssue, 20240210, {price, price, price, price, 99999999999.0});
    WithIssueTable(kLongIssue, [](FRM_データ表& window) {
        FlexGrid& grid = window.Grid();
        const std::pair<int, const char*> longest[] = {{kDtColOpen, "999,999,999"},
                                                       {kDtColHigh, "999,999,999"},
                                                       {kDtColLow, "999,999,999"},
                                                       {kDtColClose, "999,999,999"},
                                                       {kDtColVolume, "99,999,999,999"}};
        for (const auto& [col, text] : longest) ASSERT_EQ(grid.TextMatrix(1, col), text);
        EXPECT_EQ(CutCells(grid), std::vector<std::string>{});
        const int right =
            grid.columnViewportPosition(kDtColVolume) + grid.columnWidth(kDtColVolume);
        EXPECT_LE(right, grid.viewport()->width()) << "the last column lies inside the grid";
        // Every date of the pickers beside the grid has the same width: digits are even.
        for (const char* name : {"DPC_Add", "DPC_開始", "DPC_終了"}) {
            const QLineEdit& box =
                *window.findChild<QDateEdit*>(QString::fromUtf8(name))->findChild<QLineEdit*>();
            EXPECT_LE(Needed(box, QStringLiteral("2026/12/12")), LineEditTextRoom(box)) << name;
        }
    });
}

TEST_P(DataTableTest, TheWatchNumberShowsWholeBesideItsSpinner) {
    SelectIssues(kLongIssue, kLongIssue);
    DoCommand(15);
    FRM_注目* dialog = static_cast<FRM_注目*>(IssueJobs().ChuumokuDialog.data());
    ASSERT_NE(dialog, nullptr);
    const QLineEdit& box = *dialog->NumberBox();
    ASSERT_EQ(box.maxLength(), 3);
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        EXPECT_LE(Needed(box, QString(3, digit)), LineEditTextRoom(box)) << digit.toLatin1();
    const QWidget& spinner = *dialog->findChild<QWidget*>("UPD_注目");
    EXPECT_GT(spinner.x(), box.geometry().right()) << "the spinner covers no part of the box";
    EXPECT_LE(spinner.geometry().right(), spinner.parentWidget()->width());
    dialog->findChild<QPushButton*>("CMD_cancel")->click();
}
