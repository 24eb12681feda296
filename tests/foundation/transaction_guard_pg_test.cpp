// ctest-labels: db integrity edges pg
#include <chrono>
#include <functional>

#include "foundation/postgres_driver.h"
#include "foundation/round_trips.h"
#include "foundation/transaction_guard_cases.h"
#include "platform/file_errors.h"
#include "support/held_commit.h"
#include "support/other_pc.h"
#include "support/stopped_backend.h"

INSTANTIATE_TEST_SUITE_P(Postgres, TransactionGuardTest, testing::Values(TestEngine::Postgres));

// A statement inside a transaction takes the question of the transaction's id along until the
// server has named one, so that a COMMIT costs its own round trip alone: after a write, after
// reads only (which the server gives no id, and the question makes it none), and after nothing.
// A statement that fails with the question beside it is told in its own words, and nothing of
// its transaction is stored.
TEST_P(TransactionGuardTest, ACommitCostsItsOwnRoundTripAlone) {
    const CatalogConnection& daily = Database().DailyConnection;
    const auto idNow = [&] {
        RecordsetPtr id;
        std::string statement = "SELECT CAST(pg_current_xact_id_if_assigned() AS TEXT)";
        EXPECT_TRUE(ExecuteSql(daily, statement, id));
        return id ? id->Field(0) : FieldValue{std::string("?")};
    };
    const struct {
        const char* what;
        std::function<void()> work;
        const char* stored;
    } cases[] = {
        {"a write", [&] { ASSERT_TRUE(SetMemo("written")); }, "written"},
        {"reads only",
         [&] {
             EXPECT_EQ(Memo(), "written");
             EXPECT_TRUE(IsNull(idNow()));
         },
         "written"},
        {"nothing", [] {}, "written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransactionGuard transaction(daily);
        ASSERT_TRUE(transaction.IsOpen());
        c.work();
        const uint64_t before = RoundTripCount();
        EXPECT_TRUE(transaction.Commit());
        EXPECT_EQ(RoundTripCount() - before, 1u);
        EXPECT_EQ(Memo(), c.stored);
    }
    {
        TransactionGuard transaction(daily);
        RecordsetPtr none;
        std::string readOnly = "SET TRANSACTION READ ONLY";
        ASSERT_TRUE(ExecuteSql(daily, readOnly, none));
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kErrPermissionDenied);
        EXPECT_FALSE(SetMemo("refused"));
        EXPECT_TRUE(sink.AllShown());
    }
    EXPECT_EQ(Memo(), "written");
    ExpectTheNextWriteWorks();
}

// The server holds the guard's first COMMIT, the monthly catalog's, past the answer limit, and
// the guard asks it how that ended. Saved, the write counts as committed, with no word, and the
// daily catalog commits after it. Refused, it is a failure told as one. Not known while the
// guard waits, the user is told so, the daily catalog rolls back, and the caller can ask again
// once the server has ended it. No catalog is left inside a transaction. The transaction's
// id, which the guard asks after, came with the write, or is known to be none on a catalog that
// was not written: each COMMIT costs its own round trip alone.
TEST_P(TransactionGuardTest, AHeldCommitIsSettledByAskingTheServer) {
    const CatalogConnection& daily = Database().DailyConnection;
    const CatalogConnection& monthly = Database().MonthlyConnection;
    {
        TransactionGuard transaction({&daily, &monthly});
        ASSERT_TRUE(SetMemo("committed"));
        const uint64_t before = RoundTripCount();
        EXPECT_TRUE(transaction.Commit());
        EXPECT_EQ(RoundTripCount() - before, 2u) << "the COMMIT of each catalog";
    }
    for (const HeldCase& held : kHeldCases) {
        SCOPED_TRACE(held.What);
        const bool saved = held.End == HeldEnd::Saved;
        const bool settled = held.For == HeldFor::Briefly;
        ASSERT_TRUE(SetMemo("before"));
        ScriptedSink sink;
        if (!settled)
            sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
        else if (!saved)
            sink.Expect(MsgKind::Warn, kPostgresNoAnswerMessage);
        UnsureCommit unsure;
        {
            HeldCommit hold(monthly, "TBL月次", "UPDATE", held);
            TransactionGuard transaction({&daily, &monthly});
            ASSERT_TRUE(transaction.IsOpen());
            ASSERT_TRUE(SetMemo("held"));
            ASSERT_TRUE(Run(monthly, "UPDATE TBL月次 SET 出来高 = 出来高 WHERE 銘柄ID = ?", {id_}));
            bool committed = false;
            hold.Act([&] { committed = transaction.Commit({&monthly}); });
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), settled && saved ? 0u : 1u);
            EXPECT_EQ(committed, settled && saved);
            EXPECT_EQ(transaction.OutcomeUnknown(), !settled);
            EXPECT_FALSE(transaction.IsOpen());
            EXPECT_FALSE(AnyInsideTransaction());
            unsure = transaction.Unsure();
        }
        EXPECT_EQ(Memo(), settled && saved ? "held" : "before");
        if (!settled) {
            EXPECT_EQ(unsure.ConnectionString, monthly.ConnectionString);
            EXPECT_EQ(SettleUnsureCommit(unsure),
                      saved ? CommitOutcome::Committed : CommitOutcome::Aborted);
        }
    }
    ExpectTheNextWriteWorks();
}

// A transaction whose id no answer has told: the row is held by a read sent ahead, which
// takes no question of the id along, and the lock gives the transaction an id. The question goes
// before the COMMIT, to a server process stopped before it answers: the COMMIT is never sent,
// so the write failed, told as a limit passed, with nothing left to ask after. The session goes
// with its connection, and once the process runs again the row is free.
TEST_P(TransactionGuardTest, ACommitIsNotSentToAServerProcessThatDoesNotTellTheId) {
    const CatalogConnection& daily = Database().DailyConnection;
    {
        TransactionGuard transaction(daily);
        const auto pid = static_cast<pid_t>(BackendPid(daily));
        std::string hold = "SELECT 1 FROM TBL銘柄属性 WHERE 銘柄ID = ? FOR UPDATE";
        ASSERT_TRUE(SendReadAhead(daily, hold, {id_}));
        NumberRows held;
        ASSERT_TRUE(ExecuteNumberSql(daily, hold, held, {id_}));
        ASSERT_EQ(held.RecordCount(), 1);
        StoppedBackend stopped(pid);
        ASSERT_TRUE(stopped.Stopped());
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kPostgresNoAnswerMessage);
        PostgresAnswerLimit() = std::chrono::milliseconds(700);
        EXPECT_FALSE(transaction.Commit());
        PostgresAnswerLimit() = kPostgresAnswerLimit;
        EXPECT_TRUE(sink.AllShown());
        EXPECT_FALSE(transaction.OutcomeUnknown());
        EXPECT_TRUE(Database().UnsureCommits.empty());
        EXPECT_FALSE(transaction.IsOpen());
    }
    EXPECT_EQ(Memo(), "before");
    ExpectTheNextWriteWorks();
}

// The server goes away while a write of the guard waits: stopped ("scripts/pg halt"), or the
// session ended by an administrator, during a statement or during the COMMIT. A statement lost
// with its connection, or a COMMIT the server says it rolled back, is told once, in the
// program's words; a COMMIT that a stopped server cannot be asked about is told once as not
// known. No ROLLBACK follows a COMMIT that was sent, no box follows the first, no catalog is
// left inside a transaction, and once the server is back the same write commits.
TEST_P(TransactionGuardTest, AServerThatGoesAwayDuringAWriteIsToldOnce) {
    const CatalogConnection& daily = Database().DailyConnection;
    const CatalogConnection& monthly = Database().MonthlyConnection;
    for (const LossCase& loss : kLossCases) {
        SCOPED_TRACE(loss.What);
        ASSERT_TRUE(SetMemo("before"));
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn,
                    loss.Unknown() ? kPostgresCommitLostMessage : kTransactionLostMessage);
        {
            HeldCommit hold(daily, "TBL銘柄属性", "UPDATE", loss);
            bool written = false;
            bool committed = true;
            {
                TransactionGuard transaction({&monthly, &daily});
                ASSERT_TRUE(transaction.IsOpen());
                ASSERT_TRUE(
                    Run(monthly, "UPDATE TBL月次 SET 出来高 = 出来高 WHERE 銘柄ID = ?", {id_}));
                hold.Act([&] {
                    written = SetMemo("lost");
                    committed = written && transaction.Commit({&daily});
                });
                EXPECT_EQ(written, loss.At == HeldAt::Commit);
                EXPECT_FALSE(committed);
                EXPECT_EQ(transaction.OutcomeUnknown(), loss.Unknown());
            }
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), 1u);
        }
        EXPECT_EQ(Memo(), "before");
        ExpectTheNextWriteWorks();
    }
}
