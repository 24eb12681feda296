// ctest-labels: app edges
// A text file opened after any list, one with rows or one that found nothing: the file's row
// is the list's one row, and the chart commands and the row itself open its charts.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "foundation/issue_list.h"
#include "foundation/recordset.h"
#include "foundation/selection.h"
#include "foundation/state.h"
#include "platform/flex_grid.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"

namespace {

// Issues of the list query with only their IDs set.
RecordsetPtr IssueRows(int count) {
    std::vector<std::vector<FieldValue>> rows;
    for (int i = 0; i < count; ++i) {
        std::vector<FieldValue> row(39);
        row[kField銘柄ID] = std::to_string(1301 + i) + "211";
        rows.push_back(row);
    }
    return std::make_shared<Recordset>(std::vector<std::string>(39), std::move(rows));
}

class TextDataListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProgramEnd([] {});
        Selection().Routines.ShowKagiView = [this] { ++kagiViews; };
        Selection().Routines.ShowTextDataWindow = [] { TextData().TextDataTitle = "sample.txt"; };
        ShowSelectionList();
        window = &SelectionWindow();
        MainFrame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&MainFrame()));
        window->MenuItem("MNU_データ取得")->setVisible(true);
    }
    void TearDown() override {
        DestroyMainFrame();
        SetProgramEnd(nullptr);
    }
    // The list filled from a query's rows, as every list command fills it.
    void FillList(int issues) {
        FlexGrid& grid = window->Grid();
        IssueList().IssueListRecordset = IssueRows(issues);
        SetListGridHeaders(grid);
        EndTextDataMode();
        FillIssueGrid(grid);
    }

    TempAppFolder folder;
    ScriptedSink sink;
    FRM_選択* window = nullptr;
    int kagiViews = 0;
};

TEST_F(TextDataListTest, TheFilesRowOpensItsChartsWhateverTheListBeforeFound) {
    for (const int issues : {3, 0}) {
        FillList(issues);
        window->MenuItem("MNU_テキストデータ")->trigger();
        ASSERT_EQ(TextData().TextDataMode, -1) << issues;
        FlexGrid& grid = window->Grid();
        EXPECT_TRUE(grid.isEnabled()) << issues;
        EXPECT_EQ(grid.TextMatrix(1, 4), "sample.txt") << issues;

        kagiViews = 0;
        window->MenuItem("MNU_鈎足")->trigger();
        QTest::keyClick(&grid, Qt::Key_Return);
        const QRect row = grid.visualRect(grid.model()->index(1, 4));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_EQ(kagiViews, 3) << issues;
        EXPECT_TRUE(sink.Shown().empty()) << issues << " " << sink.Shown().front().second;
    }
}

}  // namespace
