#pragma once
// The data table at the edges of what it stores, run on SQLite and on PostgreSQL.
#include "data_table_fixture.h"

// A stored date that is no date sorts above the newest row: a row added without a chosen
// date follows the newest real date, and the day before it gives the change.
TEST_P(DataTableTest, AnAddedRowFollowsTheNewestRealDatePastAnOddRow) {
    InsertDaily(kOneRowIssue, 99999999, {1.0, 1.0, 1.0, 1.0, 1.0});
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        ASSERT_EQ(window.Rows().Count(), 2);
        ASSERT_TRUE(window.Rows().Row(1).Odd);
        window.CMD_Add_Click();
        ASSERT_EQ(window.Rows().Count(), 3);
        EXPECT_EQ(window.Grid().TextMatrix(2, kDtColDate), "2024/01/06");
        EXPECT_EQ(window.Grid().TextMatrix(2, kDtColState), "Add");
        TypeValue(window, 2, kDtColClose, "530");
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_TRUE(StoredRow(kOneRowIssue, 0).empty()) << "no row is stored under the date 0";
    EXPECT_EQ(StoredRow(kOneRowIssue, 20240106),
              (std::vector<FieldValue>{0.0, 530.0, 0.0, 530.0, 1.0}));
    EXPECT_EQ(StoredSummary(kOneRowIssue), (std::vector<FieldValue>{20240106.0, 530.0, 20.0, 1.0}));
}
