// ctest-labels: datatable edges
// The data table at the edges of what it stores, on SQLite; and what only SQLite can store.
#include "data_table_edges_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, DataTableTest, testing::Values(TestEngine::Sqlite));

// SQLite keeps a blob or a text under the integer 日付 as it was given. A removed row of such
// a date is deleted by its own stored bytes and kind: a blob holding a NUL too, and a blob
// never takes the text of the same bytes with it.
TEST_P(DataTableTest, RowsDatedWithABlobAreDeletedByTheirOwnStoredValue) {
    Run("INSERT INTO TBL日次 (銘柄ID,日付,始値,高値,安値,終値,出来高) VALUES "
        "(?, X'00', 1, 1, 1, 1, 1), (?, X'616263', 2, 2, 2, 2, 2), (?, 'abc', 3, 3, 3, 3, 3)",
        {std::string(kOneRowIssue), std::string(kOneRowIssue), std::string(kOneRowIssue)});
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        ASSERT_EQ(window.Rows().Count(), 4);
        // A removal sorts the rows again: each blob's row is looked up before it goes.
        for (const double volume : {1.0, 2.0}) {
            int row = window.Rows().Count();
            while (row > 0 && window.Rows().Row(row).Value(kDtColVolume).Stored != volume) --row;
            ASSERT_GT(row, 0) << volume;
            window.DeleteRows(row, row);
        }
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    RecordsetPtr left =
        Daily("SELECT typeof(日付), 終値 FROM TBL日次 WHERE 銘柄ID = ? ORDER BY 終値",
              {std::string(kOneRowIssue)});
    ASSERT_EQ(left->RecordCount(), 2);
    EXPECT_EQ(FieldText(left->Row(0).at(0)), "text") << "the text of the blob's bytes stays";
    EXPECT_EQ(FieldNumber(left->Row(1).at(1)), 510.0);
}
