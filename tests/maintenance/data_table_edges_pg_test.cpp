// ctest-labels: datatable edges pg
// The data table at the edges of what it stores, on PostgreSQL; and a save whose COMMIT got
// no answer, which only a server gives (a SQLite COMMIT always says how it ended).
#include <chrono>
#include <thread>

#include "data_table_edges_cases.h"
#include "foundation/postgres_driver.h"

INSTANTIATE_TEST_SUITE_P(Postgres, DataTableTest, testing::Values(TestEngine::Postgres));

// The server holds the save's COMMIT past the answer limit and then saves it, or refuses it.
// Either way the window's next save stores the rows it shows.
TEST_P(DataTableTest, ASaveWhoseCommitGotNoAnswerCanBeSavedAgain) {
    const struct {
        const char* what;
        const char* end;  // how the held COMMIT ends on the server
        int storedAfter;
    } cases[] = {{"saved", "RETURN NULL;", 2}, {"refused", "RAISE EXCEPTION 'refused';", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run("DELETE FROM TBL日次 WHERE 銘柄ID = ? AND 日付 > 20240105",
            {std::string(kOneRowIssue)});
        Run(std::string("CREATE OR REPLACE FUNCTION held_commit() RETURNS trigger LANGUAGE plpgsql "
                        "AS $$ BEGIN PERFORM pg_sleep(3); ") +
            c.end + " END $$");
        Run("DROP TRIGGER IF EXISTS held_commit ON TBL日次");
        Run("CREATE CONSTRAINT TRIGGER held_commit AFTER INSERT ON TBL日次 DEFERRABLE INITIALLY "
            "DEFERRED FOR EACH ROW EXECUTE FUNCTION held_commit()");
        WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
            window.CMD_Add_Click();
            TypeValue(window, 1, kDtColClose, "530");
            const double server = Daily("SELECT pg_backend_pid()")->Number(0);
            PostgresAnswerLimit() = std::chrono::milliseconds(1500);
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
                .Expect(MsgKind::Warn, kPostgresCommitUnknownMessage)
                .Expect(MsgKind::Warn, kDtSaveUnsure);
            window.CMD_OK_Click();
            PostgresAnswerLimit() = kPostgresAnswerLimit;
            ASSERT_TRUE(window.isVisible());
            // The server process ends once it has dealt with the COMMIT.
            for (int wait = 0; wait < 100; ++wait) {
                if (Daily("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {server})
                        ->Number(0) == 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            Run("DROP TRIGGER held_commit ON TBL日次");
            EXPECT_EQ(StoredCount(kOneRowIssue), c.storedAfter);
            TypeValue(window, 1, kDtColClose, "540");
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(StoredRow(kOneRowIssue, 20240106).at(3), FieldValue{540.0});
        EXPECT_EQ(StoredSummary(kOneRowIssue),
                  (std::vector<FieldValue>{20240106.0, 540.0, 30.0, 1.0}));
    }
}
