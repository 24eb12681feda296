// ctest-labels: db faults edges pg
// The network between the program and its server going silent or cutting the line in the
// middle of a statement, through a relay of the test's own (LineRelay), and a server restored
// from an earlier copy: one answer limit for a statement and the session check beside it, a
// COMMIT whose end can always be learnt, and every failure told once, in the program's words.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/postgres_driver.h"
#include "foundation/signin.h"
#include "foundation/startup.h"
#include "support/halted_server.h"
#include "support/line_relay.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

namespace {

class NetworkLineTest : public testing::Test {
  protected:
    void SetUp() override {
        KABUTO_REQUIRE_MARKET(*market_);
        ASSERT_TRUE(relay_.Listening());
        RouteCatalogsThrough(relay_);
        PostgresAnswerLimit() = std::chrono::milliseconds(1000);
        id_ = market_->Summary().FirstIssueId;
        ASSERT_TRUE(SetMemo("before"));
    }
    void TearDown() override {
        PostgresAnswerLimit() = kPostgresAnswerLimit;
        relay_.Restore();
    }

    static const CatalogConnection& Daily() { return Database().DailyConnection; }
    static bool Run(std::string statement, const std::vector<FieldValue>& parameters = {},
                    RecordsetPtr* rows = nullptr) {
        RecordsetPtr rs;
        const bool done = ExecuteSql(Daily(), statement, rs, parameters);
        if (rows) *rows = rs;
        return done;
    }
    bool SetMemo(const std::string& memo) const {
        return Run("UPDATE TBL銘柄属性 SET メモ = ? WHERE 銘柄ID = ?", {memo, id_});
    }
    std::string Memo() const {
        RecordsetPtr rs;
        if (!Run("SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id_}, &rs)) return "?";
        return rs->Text(0);
    }
    bool ReadBars() const { return Run("SELECT COUNT(*) FROM TBL日次 WHERE 銘柄ID = ?", {id_}); }
    static int64_t DailyProcess() {
        RecordsetPtr pid;
        EXPECT_TRUE(Run("SELECT pg_backend_pid()", {}, &pid));
        return pid ? static_cast<int64_t>(pid->Number(0)) : 0;
    }
    // The program back in its message loop, waiting for the user: a loss told before is told
    // anew when met again.
    static void WaitForTheUser() {
        QTimer::singleShot(1, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // A write of the issue whose COMMIT reaches the server as the line is cut and the network
    // goes down: the user hears that the connection went and nobody knows whether it was
    // saved; the write is kept, named, with what follows when its end is learnt.
    void WriteCutAtItsCommit(const std::string& memo, bool& saved, bool& refused) {
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kPostgresCommitLostMessage);
        TransactionGuard transaction(Daily(), IssueScope::Of(id_));
        ASSERT_TRUE(transaction.IsOpen());
        ASSERT_TRUE(SetMemo(memo));
        relay_.At("COMMIT", LineFault::CutAndDown);
        EXPECT_FALSE(transaction.Commit());
        EXPECT_TRUE(relay_.Struck());
        EXPECT_TRUE(sink.AllShown());
        ASSERT_TRUE(transaction.OutcomeUnknown());
        EXPECT_TRUE(transaction.Unsure().IdKnown);
        transaction.WhenKnown(
            "テスト", [&saved] { saved = true; }, [&refused] { refused = true; });
    }

    std::unique_ptr<MarketFixture> market_ = std::make_unique<MarketFixture>(TestEngine::Postgres);
    LineRelay relay_;
    std::string id_;
};

// The session check travels beside a read, and beside a write inside a transaction, on the
// user catalog's connection. Both lines go silent, and come back just after the program has
// given up the check's: the statement's answer, awaited within the same one limit, is not
// waited for past it either. The user hears of it once.
TEST_F(NetworkLineTest, AStatementAndTheCheckBesideItShareOneAnswerLimit) {
    const struct {
        const char* what;
        bool write;
        std::string told;
    } cases[] = {
        {"a read", false, std::string(kNotConnectedMessage) + kPostgresNoAnswerMessage},
        {"a write inside a transaction", true, kPostgresNoAnswerMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The check's text is prepared on its connection, as after a few statements.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(ReadBars());
        const int64_t before = DailyProcess();
        if (c.write) {
            ASSERT_TRUE(BeginTrans(Daily()));
        }
        relay_.At("SELECT up_date", LineFault::SilentUntilGivenUp, c.write);
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, c.told);
        EXPECT_FALSE(c.write ? SetMemo("silent") : ReadBars());
        EXPECT_TRUE(relay_.Struck());
        if (c.write) {
            EXPECT_TRUE(RollbackTrans(Daily()));
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
        EXPECT_NE(DailyProcess(), before) << "the statement's line was given up at the limit";
        EXPECT_EQ(Memo(), "before");
    }
}

// The one limit holds a statement with what travels beside it, not a batch run statement by
// statement: each is awaited within a limit of its own, so that a batch whose statements each
// answer within the limit is never cut, however long the whole takes.
TEST_F(NetworkLineTest, EachStatementOfABatchGetsALimitOfItsOwn) {
    const std::vector<BoundStatement> slow(3, BoundStatement{"SELECT pg_sleep(0.6)", {}});
    ScriptedSink sink;
    const BatchResult result = ExecuteBatch(Daily(), slow);
    EXPECT_EQ(result.End, BatchEnd::Done) << result.Error;
    EXPECT_EQ(result.Succeeded, slow.size());
    EXPECT_TRUE(sink.Shown().empty());
}

// The line of a COMMIT goes silent once the COMMIT has left, or is cut once the server has
// answered it: the server saved the transaction, whose id the program held before the COMMIT
// left, so the program learns so on a line of its own and the write is done, without a word.
TEST_F(NetworkLineTest, ACommitLeavesOnlyOnceItsTransactionsIdIsKnown) {
    const struct {
        const char* what;
        LineFault fault;
    } cases[] = {{"silent", LineFault::Silent}, {"cut", LineFault::Cut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSink sink;
        {
            TransactionGuard transaction(Daily(), IssueScope::Of(id_));
            ASSERT_TRUE(transaction.IsOpen());
            ASSERT_TRUE(SetMemo(c.what));
            relay_.At("COMMIT", c.fault);
            EXPECT_TRUE(transaction.Commit());
            EXPECT_TRUE(relay_.Struck());
            EXPECT_FALSE(transaction.OutcomeUnknown());
        }
        relay_.Restore();
        EXPECT_TRUE(sink.Shown().empty());
        EXPECT_TRUE(Database().UnsureCommits.empty());
        EXPECT_EQ(Memo(), c.what);
    }
}

// A COMMIT whose line is cut as it is answered, while the network refuses every new line: the
// user hears that the connection went during the COMMIT, not that a limit passed. The next write
// cannot open its line either, which is told in the program's words for a server that cannot
// be reached. Once the network is back, the next write of the catalog learns that the COMMIT
// was saved, and what follows a save runs.
TEST_F(NetworkLineTest, ACommitCutWhileTheNetworkGoesDownIsToldAsALostConnection) {
    bool saved = false;
    bool refused = false;
    WriteCutAtItsCommit("cut", saved, refused);
    ASSERT_FALSE(HasFatalFailure());
    WaitForTheUser();
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kPostgresUnreachableMessage);
    {
        TransactionGuard other(Daily(), IssueScope::Of(market_->Summary().SplitIssueId));
        EXPECT_FALSE(other.IsOpen());
    }
    EXPECT_TRUE(sink.AllShown());
    EXPECT_FALSE(saved || refused);
    relay_.Restore();
    {
        TransactionGuard next(Daily(), IssueScope::Of(id_));
        ASSERT_TRUE(next.IsOpen());
        EXPECT_TRUE(next.Commit());
    }
    EXPECT_TRUE(saved);
    EXPECT_FALSE(refused);
    EXPECT_EQ(Memo(), "cut");
    EXPECT_EQ(sink.Shown().size(), 1u);
}

// A line that cannot be opened, the network down (refused) or silent (no answer within the
// connection's own limit), is told in the program's words for a server that cannot be reached,
// at a BEGIN and at a read, whose session check meets it first; never in the driver's.
TEST_F(NetworkLineTest, ALineThatCannotBeOpenedIsToldInTheProgramsWords) {
    const struct {
        const char* what;
        bool silent;
        bool read;
        std::string told;
    } cases[] = {
        {"down, at a BEGIN", false, false, kPostgresUnreachableMessage},
        {"down, at a read", false, true,
         std::string(kNotConnectedMessage) + kPostgresUnreachableMessage},
        {"silent, at a BEGIN", true, false, kPostgresUnreachableMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisconnectAllCatalogs();
        if (c.silent)
            relay_.Silence();
        else
            relay_.CutAll();
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, c.told);
        EXPECT_FALSE(c.read ? ReadBars() : BeginTrans(Daily()));
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
        relay_.Restore();
        if (!c.read) {
            EXPECT_TRUE(RollbackTrans(Daily()));
        }
        EXPECT_TRUE(ReadBars());
    }
}

// A server restored from a copy made before an unsure COMMIT has never given out its
// transaction's id. The next write of the issue asks it: the save is not on the server, the
// user hears so once, naming it, what follows a refusal runs, and the write goes in.
TEST_F(NetworkLineTest, ASaveTheRestoredServerNeverHeldIsRefusedAndToldOnce) {
    std::string output;
    ASSERT_TRUE(ControlTestServer("copy", output)) << output;
    // Ids given out after the copy was taken, so that the write's lies well past the copy's.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Run("SELECT CAST(pg_current_xact_id() AS TEXT)"));
    bool saved = false;
    bool refused = false;
    WriteCutAtItsCommit("lost with the copy", saved, refused);
    relay_.Restore();
    ASSERT_TRUE(ControlTestServer("restore", output)) << output;
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn,
                std::string(kSavesNotOnServerMessage) + "\r\n・テスト（" + id_ + "）");
    {
        TransactionGuard next(Daily(), IssueScope::Of(id_));
        ASSERT_TRUE(next.IsOpen());
        ASSERT_TRUE(SetMemo("next"));
        EXPECT_TRUE(next.Commit());
    }
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Database().UnsureCommits.empty());
    EXPECT_EQ(Memo(), "next");
}

// The sign-out while a save's end is still not known, the network refusing new lines (the
// sign-out itself goes on the user catalog's line, still open): its one message names the save
// and says that the memo and watch stores may lack it.
TEST_F(NetworkLineTest, TheSignOutNamesTheSavesWhoseEndIsStillNotKnown) {
    bool saved = false;
    bool refused = false;
    WriteCutAtItsCommit("unknown at the end", saved, refused);
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn,
                "次の更新は、データベースに保存されたかどうか分かりません。\r\n・テスト（" + id_ +
                    "）\r\nメモ（memo.ini）と注目（chuumoku.ini）には、これらの更新が含まれていない"
                    "ことがあります。");
    Shutdown();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_FALSE(saved || refused);
}

}  // namespace
