// ctest-labels: looks datatable
// Boxes and columns show their longest value whole in their own fonts: the watch number
// box beside its spinner, and the data table's volume column at the window's own size.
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

TEST_P(DataTableTest, TheVolumeColumnShowsTheLongestVolumeWholeAtTheWindowsSize) {
    // The volume editor takes eleven digits.
    InsertDaily(kLongIssue, 20240210, {1.0, 1.0, 1.0, 1.0, 99999999999.0});
    WithIssueTable(kLongIssue, [](FRM_データ表& window) {
        FlexGrid& grid = window.Grid();
        ASSERT_EQ(grid.TextMatrix(1, kDtColVolume), "99,999,999,999");
        EXPECT_EQ(CutCells(grid), std::vector<std::string>{});
        const int right =
            grid.columnViewportPosition(kDtColVolume) + grid.columnWidth(kDtColVolume);
        EXPECT_LE(right, grid.viewport()->width()) << "the last column lies inside the grid";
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
