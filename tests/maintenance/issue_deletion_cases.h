/*
 * IssueDeletion cases run DeleteSelectedIssues over rows picked in the issue list. Afterwards they
 * check each issue's counts in six tables, whether it is still listed, the boxes shown, and the
 * catalogs' transaction and integrity state. Helpers put engine-specific triggers on the monthly
 * catalog, either refusing the deletion statement or making the monthly commit fail. The tests
 * then check that a failing issue stays whole, that issues deleted earlier stay deleted, and that
 * no catalog is left inside a transaction. Boxes are queued on a ScriptedSink before the call that
 * shows them.
 */
#pragma once
// The deletion of selected issues, run on SQLite and on PostgreSQL.
#include <algorithm>

#include "foundation/issue_edit_queue.h"
#include "foundation/text_stores.h"
#include "issue_jobs_fixture.h"
#include "maintenance/issue_deletion.h"
#include "portfolio/state.h"
#include "support/transaction_probe.h"

class IssueDeletion : public IssueJobsTest {
  protected:
    static void DeleteSelection() { Selection().Routines.DeleteSelectedIssues(); }
    // The expected RowCounts of a fully deleted issue: one zero for each of the six tables.
    static std::vector<int64_t> Gone() { return std::vector<int64_t>(6, 0); }
    // Rows in all six tables, so that a deletion has something to show.
    static bool InEveryTable(const std::vector<int64_t>& counts) {
        // True only when every count is above zero; an empty vector would also pass.
        return std::all_of(counts.begin(), counts.end(), [](int64_t n) { return n > 0; });
    }

    // A trigger on the monthly bars that refuses to delete the issue's rows: the last of
    // its six deletions fails after the other five have run.
    static void RefuseMonthlyDeletion(const std::string& issueId) {
        const CatalogConnection& monthly = Database().MonthlyConnection;
        // PostgreSQL needs a plpgsql function plus a row trigger calling it; SQLite raises inside
        // the trigger body.
        if (EngineOf(monthly.ConnectionString) == SqlEngine::Postgres) {
            Run(monthly,
                "CREATE OR REPLACE FUNCTION keep_monthly() RETURNS trigger AS $$ BEGIN RAISE "
                "EXCEPTION 'monthly rows are kept'; END $$ LANGUAGE plpgsql");
            Run(monthly,
                "CREATE TRIGGER keep_monthly BEFORE DELETE ON TBL月次 FOR EACH ROW WHEN "
                "(OLD.銘柄ID = '" +
                    issueId + "') EXECUTE FUNCTION keep_monthly()");
            return;
        }
        Run(monthly, "CREATE TRIGGER keep_monthly BEFORE DELETE ON TBL月次 WHEN OLD.銘柄ID = '" +
                         issueId + "' BEGIN SELECT RAISE(ABORT, 'monthly rows are kept'); END");
    }
    // The monthly catalog's commit fails once the issue's monthly rows are deleted: a deferred
    // foreign key broken by a trigger on the deletion.
    static void BreakMonthlyCommitOf(const std::string& issueId) {
        const CatalogConnection& monthly = Database().MonthlyConnection;
        // The catalog is made breakable before the trigger that breaks its commit is created.
        MakeCommitBreakable(monthly);
        if (EngineOf(monthly.ConnectionString) == SqlEngine::Postgres) {
            // The trigger fires AFTER DELETE, so the rows are gone inside the transaction and only
            // the commit fails.
            Run(monthly, "CREATE OR REPLACE FUNCTION break_commit() RETURNS trigger AS $$ BEGIN " +
                             BreakAtCommitStatement() + "; RETURN OLD; END $$ LANGUAGE plpgsql");
            Run(monthly,
                "CREATE TRIGGER break_commit AFTER DELETE ON TBL月次 FOR EACH ROW WHEN "
                "(OLD.銘柄ID = '" +
                    issueId + "') EXECUTE FUNCTION break_commit()");
            return;
        }
        // The SQLite form puts the same breaking statement straight into the trigger body.
        Run(monthly, "CREATE TRIGGER break_commit AFTER DELETE ON TBL月次 WHEN OLD.銘柄ID = '" +
                         issueId + "' BEGIN " + BreakAtCommitStatement() + "; END");
    }
};

TEST_P(IssueDeletion, IndexIssuesArePassedOverAndTheOthersLeaveEveryTable) {
    // The four index issues come first by code.
    const std::vector<std::string> ids = SelectRows(3, 7);
    // Rows 3 to 7 select five issues; the first two are index issues, which the job must pass
    // over.
    ASSERT_TRUE(IsIndexIssue(ids[0]) && IsIndexIssue(ids[1]));
    const std::vector<std::string> deleted(ids.begin() + 2, ids.end());
    const int32_t user = market_->UserRowId();
    for (const std::string& id : deleted) {
        ASSERT_FALSE(IsIndexIssue(id));
        // Lines and barriers give the issue rows in every table, so Gone() proves each deletion.
        DrawLinesAndBarriers(id, {user, user + 1});
        ASSERT_TRUE(InEveryTable(RowCounts(id))) << id;
    }
    const std::vector<int64_t> indexRows = RowCounts(ids[0]);
    const int listedBefore = Grid().Rows();
    // The stores and the portfolio keep their lines of a deleted issue.
    TextStores().ChuumokuText = deleted[0] + "\t3\r\n";
    TextStores().MemoText = deleted[0] + "\tmemo\r\n";
    Portfolio().PfLists[0].push_back({deleted[0], 100, 500, 600, 400, 20240105});

    ScriptedSink sink;
    // The question counts the five selected issues and the three that will be deleted.
    sink.Expect(MsgKind::OkCancel, "5銘柄選択中 3銘柄を削除しますか？")
        .Expect(MsgKind::Info, "処理が終了しました。");
    RecordProgressTexts();
    DeleteSelection();
    EXPECT_TRUE(sink.AllShown());
    for (const std::string& id : deleted) {
        EXPECT_EQ(RowCounts(id), Gone()) << id;
        EXPECT_EQ(RowOfIssue(id), -1) << id;
    }
    EXPECT_EQ(RowCounts(ids[0]), indexRows);
    // Exactly the three deleted issues leave the list, and the selection is cleared.
    EXPECT_EQ(Grid().Rows(), listedBefore - 3);
    EXPECT_EQ(IssueSelection().SelectedCount(), 0);
    // The first progress text is shown before any deletion and the last one counts all three.
    EXPECT_EQ(progressTexts_.front(), "3銘柄を削除中|銘柄を削除しています");
    EXPECT_EQ(progressTexts_.back(), "3銘柄を削除中|3銘柄削除しました");
    EXPECT_TRUE(MainFrame().isEnabled());
    EXPECT_EQ(FindChuumoku(deleted[0]), "3");
    EXPECT_EQ(TextStores().MemoText, deleted[0] + "\tmemo\r\n");
    ASSERT_EQ(Portfolio().PfLists[0].size(), 1u);
    EXPECT_EQ(Portfolio().PfLists[0][0].Code, deleted[0]);

    // 最適化 does nothing at all.
    const std::string kept = IdOfRow(5);
    // The counts of a kept issue, taken before RunOptimize, must be the same after it.
    const std::vector<int64_t> keptRows = RowCounts(kept);
    Selection().Routines.RunOptimize();
    EXPECT_EQ(RowCounts(kept), keptRows);
    EXPECT_EQ(Grid().Rows(), listedBefore - 3);
}

TEST_P(IssueDeletion, OnlyIndexIssuesOrACancelledQuestionDeleteNothing) {
    const std::vector<std::string> indices = SelectRows(1, 2);
    const std::vector<int64_t> indexRows = RowCounts(indices[0]);
    ScriptedSink sink;
    // Only index issues are selected, so the warning replaces the question and nothing runs.
    sink.Expect(MsgKind::Warn, "選択された銘柄は削除できません。");
    DeleteSelection();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(RowCounts(indices[0]), indexRows);

    const std::vector<std::string> ids = SelectRows(5, 6);
    const std::vector<int64_t> rows = RowCounts(ids[0]);
    // kAnswerCancel at the question leaves the issue's rows and its list entry in place.
    sink.Expect(MsgKind::OkCancel, "2銘柄を削除しますか？", kAnswerCancel);
    DeleteSelection();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(RowCounts(ids[0]), rows);
    EXPECT_NE(RowOfIssue(ids[0]), -1);
}

TEST_P(IssueDeletion, AConfirmedCancelKeepsTheIssueAtHandWhole) {
    const std::vector<std::string> ids = SelectRows(5, 8);
    // The third issue gets rows in every table, so a partial deletion of it would show.
    DrawLinesAndBarriers(ids[2], {market_->UserRowId()});
    const std::vector<int64_t> third = RowCounts(ids[2]);
    ASSERT_TRUE(InEveryTable(third));
    const std::vector<int64_t> fourth = RowCounts(ids[3]);
    ScriptedSink sink;
    // Confirming the interrupt question ends the job with a count of two instead of the closing
    // message.
    sink.Expect(MsgKind::OkCancel, "4銘柄を削除しますか？")
        .Expect(MsgKind::OkCancel, "処理を中断しますか？")
        .Expect(MsgKind::Info, "2銘柄削除しました");
    // The cancel is asked after two issues, so the third is never touched.
    CancelAfter(2);
    DeleteSelection();
    EXPECT_TRUE(sink.AllShown()) << "no 処理が終了しました。";
    EXPECT_EQ(sink.Shown().size(), 3u);
    EXPECT_EQ(RowCounts(ids[0]), Gone());
    EXPECT_EQ(RowCounts(ids[1]), Gone());
    EXPECT_EQ(RowCounts(ids[2]), third);
    EXPECT_EQ(RowCounts(ids[3]), fourth);
    EXPECT_EQ(RowOfIssue(ids[0]), -1);
    EXPECT_NE(RowOfIssue(ids[2]), -1);
    EXPECT_EQ(IssueSelection().SelectedCount(), 0);
    EXPECT_TRUE(MainFrame().isEnabled());
}

TEST_P(IssueDeletion, AFailingStatementLeavesTheIssueWholeAndEndsTheJob) {
    const std::vector<std::string> ids = SelectRows(5, 7);
    DrawLinesAndBarriers(ids[1], {market_->UserRowId()});
    // The second issue's monthly deletion is refused after its other deletions have run.
    RefuseMonthlyDeletion(ids[1]);
    const std::vector<int64_t> second = RowCounts(ids[1]);
    ASSERT_TRUE(InEveryTable(second));
    const std::vector<int64_t> third = RowCounts(ids[2]);
    ScriptedSink sink;
    // The engine's warning, with any text, comes before the program's update-failed message.
    sink.Expect(MsgKind::OkCancel, "3銘柄を削除しますか？")
        .Expect(MsgKind::Warn)
        .Expect(MsgKind::Warn, kUpdateFailedMessage);
    DeleteSelection();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 3u) << "no 処理が終了しました。";
    // The engine's box carries the trigger's text, so the message is the engine's own.
    EXPECT_NE(sink.Shown().at(1).second.find("monthly rows are kept"), std::string::npos)
        << sink.Shown().at(1).second;
    EXPECT_EQ(RowCounts(ids[0]), Gone());
    // The second issue has every count as before: its five deletions were rolled back with the
    // refused one.
    EXPECT_EQ(RowCounts(ids[1]), second);
    // The third issue is never reached; the job ends at the first failure.
    EXPECT_EQ(RowCounts(ids[2]), third);
    EXPECT_EQ(RowOfIssue(ids[0]), -1);
    EXPECT_NE(RowOfIssue(ids[1]), -1);
    EXPECT_EQ(IssueSelection().SelectedCount(), 0);
    EXPECT_TRUE(MainFrame().isEnabled());
}

TEST_P(IssueDeletion, AFailingCommitLeavesNoTransactionAndDeletingAgainFinishes) {
    const std::vector<std::string> ids = SelectRows(5, 6);
    const std::vector<int64_t> second = RowCounts(ids[1]);
    // Only the first issue's monthly deletion breaks the commit; the second issue is left for the
    // final check.
    BreakMonthlyCommitOf(ids[0]);
    ScriptedSink sink;
    sink.Expect(MsgKind::OkCancel, "2銘柄を削除しますか？")
        .Expect(MsgKind::Warn)
        .Expect(MsgKind::Warn, kUpdateFailedMessage);
    DeleteSelection();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 3u) << "no 処理が終了しました。";
    const DatabaseState& db = Database();
    // Each of the three catalogs must be out of its transaction and pass its integrity check after
    // the failure.
    for (const CatalogConnection* catalog :
         {&db.DailyConnection, &db.WeeklyConnection, &db.MonthlyConnection}) {
        EXPECT_FALSE(InsideTransaction(*catalog));
        EXPECT_EQ(IntegrityCheck(*catalog), "ok");
    }
    // The weekly catalog committed first; the daily one, which the list shows, rolled back.
    const std::vector<int64_t> half = RowCounts(ids[0]);
    // Index 4 is emptied while indexes 0 and 5 still hold rows, and the issue stays listed.
    EXPECT_EQ(half.at(4), 0);
    EXPECT_GT(half.at(0), 0);
    EXPECT_GT(half.at(5), 0);
    EXPECT_NE(RowOfIssue(ids[0]), -1);
    EXPECT_EQ(RowCounts(ids[1]), second);

    // Deleting the half-deleted issue again finishes the job.
    Run(db.MonthlyConnection,
        "DROP TRIGGER break_commit" +
            std::string(EngineOf(db.MonthlyConnection.ConnectionString) == SqlEngine::Postgres
                            ? " ON TBL月次"
                            : ""));
    // The half-deleted issue is selected again by its current row in the list.
    const int row = RowOfIssue(ids[0]);
    SelectRows(row, row);
    sink.Expect(MsgKind::OkCancel, "1銘柄を削除しますか？")
        .Expect(MsgKind::Info, "処理が終了しました。");
    DeleteSelection();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(RowCounts(ids[0]), Gone());
    EXPECT_EQ(RowOfIssue(ids[0]), -1);
    // The second issue was not selected this time and keeps all its rows.
    EXPECT_EQ(RowCounts(ids[1]), second);
}
