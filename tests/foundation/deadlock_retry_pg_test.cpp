// ctest-labels: db edges pg
#include "foundation/deadlock_retry_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, DeadlockRetryTest, testing::Values(TestEngine::Postgres));

// A transaction runs again once: a second deadlock in it is told, and the other PC's
// transaction goes on once this PC's rolls back.
TEST_P(DeadlockRetryTest, ASecondDeadlockInTheSameTransactionIsTold) {
    TransactionGuard transaction(Database().DailyConnection);
    ASSERT_TRUE(transaction.IsOpen());
    const DeadlockRetry retry(Database().DailyConnection);
    MeetOverTheFirstTwo();
    std::unique_ptr<OtherPc> second = Meet(ids_[0], ids_[2]);
    ASSERT_TRUE(second->AwaitMark());
    sink_.Expect(MsgKind::Warn);
    EXPECT_FALSE(SetMemo(ids_[2], "mine"));
    transaction.Rollback();
    EXPECT_EQ(second->Failures(), std::vector<std::string>{});
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(Memo(ids_[2]), "other");
}
