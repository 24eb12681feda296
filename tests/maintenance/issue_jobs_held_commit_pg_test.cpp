// ctest-labels: maintenance issuejobs edges pg
// The watch-number and deletion jobs when the server holds an issue's COMMIT past the answer
// limit, which only a server does (a SQLite COMMIT always says how it ended). Once the job
// knows the COMMIT saved the issue's write, that write counts as any other: in the watch store,
// the list and the job's end; refused, it is a failure told as one.
#include "foundation/issue_edit_queue.h"
#include "foundation/postgres_driver.h"
#include "foundation/text_stores.h"
#include "issue_jobs_fixture.h"
#include "support/held_commit.h"
#include "support/store_files.h"

namespace {

class HeldJobCommit : public IssueJobsTest {
  protected:
    // The boxes of a job whose one issue's COMMIT was held, after its question.
    static void ExpectHeldEnd(ScriptedSink& sink, const HeldCase& held) {
        if (held.For == HeldFor::Long)
            sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
        else if (held.End == HeldEnd::Refused)
            sink.Expect(MsgKind::Warn, kPostgresNoAnswerMessage)
                .Expect(MsgKind::Warn, kUpdateFailedMessage);
        else
            sink.Expect(MsgKind::Info, kJobDoneMessage);
    }
};

INSTANTIATE_TEST_SUITE_P(Postgres, HeldJobCommit, testing::Values(TestEngine::Postgres));

// A number whose COMMIT the job cannot settle reaches the store when the next job learns that
// it was saved.
TEST_P(HeldJobCommit, AHeldWatchNumberReachesTheStoreOnceItIsKnownToBeSaved) {
    int row = 5;
    for (const HeldCase& held : kHeldCases) {
        SCOPED_TRACE(held.What);
        const bool saved = held.End == HeldEnd::Saved;
        const std::string id = IdOfRow(row);
        const std::string next = IdOfRow(row + 1);
        row += 2;
        const std::string shown = FindChuumoku(id);
        const std::string stored = StoredWatch(id);
        SelectRows(RowOfIssue(id), RowOfIssue(id));
        ScriptedSink sink;
        sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？");
        ExpectHeldEnd(sink, held);
        {
            HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "UPDATE", held);
            hold.Act([] { RegisterWatchNumber("33"); });
            EXPECT_TRUE(sink.AllShown());
            if (held.For == HeldFor::Briefly) {
                EXPECT_EQ(FindChuumoku(id), saved ? "33" : shown);
            }
        }
        EXPECT_EQ(StoredWatch(id), saved ? "33" : stored);
        // The next job, on another issue, first asks how the unsure one ended.
        WatchJobDone(sink, next, "2");
        EXPECT_EQ(FindChuumoku(id), saved ? "33" : shown);
        EXPECT_EQ(Grid().TextMatrix(RowOfIssue(id), 3), saved ? "33" : shown);
        EXPECT_EQ(FindChuumoku(next), "2");
        const KeptByIssue rows = RowsKept(market_->Prefix());
        EXPECT_EQ(Differences(StoresKept(rows), rows), "") << "chuumoku.ini";
    }
}

// The catalogs of a deletion commit one after another, weekly and monthly before daily. A held
// COMMIT that is known saved counts as committed and the next catalog commits; refused, or not
// known, the catalogs after it roll back. The issue counts as deleted only once the daily
// catalog's COMMIT is known saved; otherwise it stays listed, and deleting it again finishes it,
// as this PC's own deletion, not another PC's.
TEST_P(HeldJobCommit, AHeldDeletionCountsOnlyOnceItsLastCommitIsKnownToBeSaved) {
    using Catalog = CatalogConnection DatabaseState::*;
    const struct {
        const char* what;
        Catalog catalog;
        const char* table;
        bool last;
    } holds[] = {
        {"the weekly catalog's COMMIT, the first", &DatabaseState::WeeklyConnection, "TBL週次",
         false},
        {"the daily catalog's COMMIT, the last", &DatabaseState::DailyConnection, "TBL銘柄属性",
         true},
    };
    std::vector<std::string> ids;
    for (int row = 5; row < 5 + 2 * static_cast<int>(std::size(kHeldCases)); ++row)
        ids.push_back(IdOfRow(row));
    size_t next = 0;
    for (const auto& h : holds) {
        for (const HeldCase& held : kHeldCases) {
            SCOPED_TRACE(std::string(h.what) + ", " + held.What);
            const bool saved = held.End == HeldEnd::Saved;
            const bool settled = held.For == HeldFor::Briefly;
            const std::string& id = ids.at(next++);
            const std::vector<int64_t> before = RowCounts(id);
            for (const size_t table : {0u, 3u, 4u, 5u}) ASSERT_GT(before[table], 0) << table;
            SelectRows(RowOfIssue(id), RowOfIssue(id));
            ScriptedSink sink;
            sink.Expect(MsgKind::OkCancel, "1銘柄を削除しますか？");
            ExpectHeldEnd(sink, held);
            {
                HeldCommit hold(Database().*h.catalog, h.table, "DELETE", held);
                hold.Act([] { Selection().Routines.DeleteSelectedIssues(); });
                EXPECT_TRUE(sink.AllShown());
            }
            const bool weeklyGone = h.last || saved;
            const bool monthlyGone = h.last || (saved && settled);
            const bool dailyGone = saved && (h.last || settled);
            const std::vector<int64_t> counts = RowCounts(id);
            EXPECT_EQ(counts[0] == 0, dailyGone);
            EXPECT_EQ(counts[3] == 0, dailyGone);
            EXPECT_EQ(counts[4] == 0, weeklyGone);
            EXPECT_EQ(counts[5] == 0, monthlyGone);
            EXPECT_EQ(RowOfIssue(id) == -1, saved && settled);
            if (RowOfIssue(id) != -1) DeletionDone(sink, id);
            EXPECT_EQ(RowCounts(id), std::vector<int64_t>(6, 0));
            EXPECT_EQ(RowOfIssue(id), -1);
        }
    }
}

// The server goes away while a job's issue waits at its first statement or at its COMMIT:
// stopped, or the session ended by an administrator. The loss is told once, in the program's
// words, and the job stops as on any failed write; a COMMIT that the stopped server cannot be
// asked about is told once as not known. Once the server is back, the same job does its work.
TEST_P(HeldJobCommit, AWatchNumberThatLosesItsServerIsToldOnceAndMadeAgain) {
    int row = 5;
    for (const LossCase& loss : kLossCases) {
        SCOPED_TRACE(loss.What);
        const std::string id = IdOfRow(row++);
        const std::string shown = FindChuumoku(id);
        SelectRows(RowOfIssue(id), RowOfIssue(id));
        ScriptedSink sink;
        sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？");
        const size_t told = 1 + ExpectLossTold(sink, loss);
        {
            HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "UPDATE", loss);
            hold.Act([] { RegisterWatchNumber("33"); });
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), told);
        }
        EXPECT_NE(StoredWatch(id), "33");
        EXPECT_EQ(FindChuumoku(id), shown);
        WatchJobDone(sink, id, "33");
        EXPECT_EQ(StoredWatch(id), "33");
        EXPECT_EQ(FindChuumoku(id), "33");
        EXPECT_EQ(Grid().TextMatrix(RowOfIssue(id), 3), "33");
    }
}

// The same for a deletion, which writes three catalogs: the loss at the attribute row's
// statement, the first, or at the daily catalog's COMMIT, the last. The issue stays listed, and
// the same deletion, once the server is back, deletes it whole.
TEST_P(HeldJobCommit, ADeletionThatLosesItsServerIsToldOnceAndMadeAgain) {
    int row = 5;
    for (const LossCase& loss : kLossCases) {
        SCOPED_TRACE(loss.What);
        const std::string id = IdOfRow(row++);
        const std::vector<int64_t> before = RowCounts(id);
        SelectRows(RowOfIssue(id), RowOfIssue(id));
        ScriptedSink sink;
        sink.Expect(MsgKind::OkCancel, "1銘柄を削除しますか？");
        const size_t told = 1 + ExpectLossTold(sink, loss);
        {
            HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "DELETE", loss);
            hold.Act([] { Selection().Routines.DeleteSelectedIssues(); });
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), told);
        }
        EXPECT_EQ(RowCounts(id).at(0), before.at(0));
        ASSERT_NE(RowOfIssue(id), -1);
        DeletionDone(sink, id);
        EXPECT_EQ(RowCounts(id), std::vector<int64_t>(6, 0));
        EXPECT_EQ(RowOfIssue(id), -1);
    }
}

// Two watch-number jobs in a row, on two issues, whose COMMITs the server holds past the
// program's wait: both are kept. While the first is not known, a job on its issue waits for it
// and says so. Once the server has saved both, the next job, on a third issue, brings both
// numbers to the store and the list.
TEST_P(HeldJobCommit, TwoUnsureWatchJobsInARowAreBothKeptUntilKnown) {
    const std::string first = IdOfRow(5);
    const std::string second = IdOfRow(6);
    const std::string third = IdOfRow(7);
    ScriptedSink sink;
    {
        HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "UPDATE", HeldEnd::Saved,
                        HeldFor::Long);
        const std::pair<std::string, const char*> jobs[] = {{first, "33"}, {second, "34"}};
        for (const auto& [id, number] : jobs) {
            SelectRows(RowOfIssue(id), RowOfIssue(id));
            sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？")
                .Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
            hold.Act([number = number] { RegisterWatchNumber(number); });
            EXPECT_TRUE(sink.AllShown());
        }
        SelectRows(RowOfIssue(first), RowOfIssue(first));
        sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？")
            .Expect(MsgKind::Warn, kUnsureWriteMessage);
        RegisterWatchNumber("35");
        EXPECT_TRUE(sink.AllShown());
    }
    EXPECT_EQ(StoredWatch(first), "33");
    EXPECT_EQ(StoredWatch(second), "34");
    WatchJobDone(sink, third, "2");
    for (const auto& [id, number] : {std::pair{first, "33"}, {second, "34"}, {third, "2"}}) {
        EXPECT_EQ(FindChuumoku(id), number) << id;
        EXPECT_EQ(Grid().TextMatrix(RowOfIssue(id), 3), number) << id;
    }
}

// A deletion whose daily catalog's COMMIT the server holds past the program's wait: the issue
// stays listed. Once the server has saved it, the next write of the daily catalog, a job on
// another issue, takes it out of the list, as the deletion itself would have.
TEST_P(HeldJobCommit, AnUnsureDeletionLeavesTheListOnceKnownSaved) {
    const std::string id = IdOfRow(5);
    const std::string other = IdOfRow(6);
    ScriptedSink sink;
    SelectRows(RowOfIssue(id), RowOfIssue(id));
    sink.Expect(MsgKind::OkCancel, "1銘柄を削除しますか？")
        .Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
    {
        HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "DELETE", HeldEnd::Saved,
                        HeldFor::Long);
        hold.Act([] { Selection().Routines.DeleteSelectedIssues(); });
        EXPECT_TRUE(sink.AllShown());
    }
    ASSERT_NE(RowOfIssue(id), -1);
    EXPECT_EQ(RowCounts(id), std::vector<int64_t>(6, 0));
    WatchJobDone(sink, other, "2");
    EXPECT_EQ(RowOfIssue(id), -1);
    EXPECT_EQ(FindChuumoku(other), "2");
}

}  // namespace
