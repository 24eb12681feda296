#pragma once
// Two PCs' transactions that wait for each other, on SQLite (deadlock_retry_test) and on the
// throwaway PostgreSQL server (deadlock_retry_pg_test): the engine ends this PC's, which runs
// again, once, before anything is said, while the other PC's goes first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/text_utils.h"
#include "support/market_fixture.h"
#include "support/other_pc.h"
#include "support/scripted_sink.h"

class DeadlockRetryTest : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        market_ = std::make_unique<MarketFixture>(GetParam(), MarketSpec{3, 5});
        KABUTO_REQUIRE_MARKET(*market_);
        ids_ = FirstColumnTexts(Read("SELECT 銘柄ID FROM TBL銘柄属性 ORDER BY 銘柄ID"));
        ASSERT_GE(ids_.size(), 3u);
    }

    static RecordsetPtr Read(std::string statement, const std::vector<FieldValue>& values = {}) {
        RecordsetPtr rs;
        EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs, values)) << statement;
        return rs;
    }
    static bool SetMemo(const std::string& id, const std::string& memo) {
        RecordsetPtr none;
        std::string statement = "UPDATE TBL銘柄属性 SET メモ = ? WHERE 銘柄ID = ?";
        return ExecuteSql(Database().DailyConnection, statement, none, {memo, id});
    }
    static std::string Memo(const std::string& id) {
        return Read("SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id})->Text(0);
    }
    static constexpr const char* kOtherMemo =
        "UPDATE TBL銘柄属性 SET メモ = 'other' WHERE 銘柄ID = ?";
    // A lock of the transaction that takes it, on PostgreSQL.
    static constexpr const char* kHeldLock = "SELECT CAST(pg_advisory_xact_lock(7208) AS TEXT)";

    // This PC holds `mine` inside its transaction: on PostgreSQL the row, written; on SQLite
    // the catalog, read. The other PC then takes `theirs` and waits for this PC: on
    // PostgreSQL for a lock this PC's transaction holds; on SQLite to commit, which waits
    // until this PC's read ends.
    //
    // On PostgreSQL the outcome must not depend on how loaded the machine is. The server
    // process that looks for a deadlock, deadlock_timeout after it began to wait, ends its
    // own transaction: the other PC waits before this PC does, so that this PC's wait closes
    // the circle, and only this PC's server process looks within the test's time. And the
    // other PC waits for a lock that this PC took with a read, which its transaction run again
    // does not take again: the other PC's wait ends before this PC's writes run again, which
    // could otherwise take `mine` again first and meet the other PC once more.
    std::unique_ptr<OtherPc> Meet(const std::string& mine, const std::string& theirs) {
        const CatalogConnection& daily = Database().DailyConnection;
        if (GetParam() == TestEngine::Sqlite) {
            Read("SELECT COUNT(*) FROM TBL銘柄属性");
            return std::make_unique<OtherPc>(daily, [theirs](OtherPc& other) {
                other.Sql("BEGIN");
                other.Sql(kOtherMemo, {theirs});
                other.Mark();
                other.Sql("COMMIT");
            });
        }
        EXPECT_TRUE(SetMemo(mine, "mine"));
        Read(kHeldLock);
        auto other = std::make_unique<OtherPc>(daily, [theirs](OtherPc& pc) {
            pc.Sql("SET deadlock_timeout = '1min'");
            pc.NoteServerPid();
            pc.Sql("BEGIN");
            pc.Sql(kOtherMemo, {theirs});
            pc.Mark();
            pc.Sql(kHeldLock);
            pc.Sql("COMMIT");
        });
        EXPECT_TRUE(other->AwaitMark());
        EXPECT_TRUE(other->AwaitLockWait());
        return other;
    }

    // The two PCs meet over the first two issues, and this PC's write of the second comes
    // through: the other PC's transaction has gone first.
    void MeetOverTheFirstTwo() {
        std::unique_ptr<OtherPc> other = Meet(ids_[0], ids_[1]);
        ASSERT_TRUE(other->AwaitMark());
        EXPECT_TRUE(SetMemo(ids_[1], "mine"));
        EXPECT_EQ(other->Failures(), std::vector<std::string>{});
    }

    std::unique_ptr<MarketFixture> market_;
    std::vector<std::string> ids_;
    ScriptedSink sink_;
};

TEST_P(DeadlockRetryTest, ATransactionEndedForADeadlockRunsAgainBeforeAnythingIsSaid) {
    TransactionGuard transaction(Database().DailyConnection);
    ASSERT_TRUE(transaction.IsOpen());
    const DeadlockRetry retry(Database().DailyConnection);
    MeetOverTheFirstTwo();
    EXPECT_TRUE(transaction.Commit());
    EXPECT_TRUE(sink_.AllShown());
    // The other PC's transaction went first; this PC's writes came after it.
    EXPECT_EQ(Memo(ids_[1]), "mine");
    if (GetParam() == TestEngine::Postgres) {
        EXPECT_EQ(Memo(ids_[0]), "mine");
    }
}
