// ctest-labels: db edges
// A full disk under a SQLite catalog, as every engine's (full_disk_cases.h), and what only
// SQLite does on it: it rolls the transaction back by itself. Such a transaction is neither
// run on, committed nor rolled back again, and nothing more is said.
#include "full_disk_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, FullDiskRoadTest, testing::Values(TestEngine::Sqlite));

namespace {

using SqliteEndedTransaction = FullDiskRoadTest;

TEST_P(SqliteEndedTransaction, IsLeftAsTheEngineLeftIt) {
    const CatalogConnection& daily = Database().DailyConnection;
    const CatalogConnection& monthly = Database().MonthlyConnection;
    // The guard's catalogs; a write to every one goes in before the one that meets the disk.
    const struct {
        const char* name;
        std::vector<const CatalogConnection*> catalogs;
    } guards[] = {{"one catalog", {&daily}}, {"two catalogs", {&daily, &monthly}}};
    for (const auto& guard : guards) {
        SCOPED_TRACE(guard.name);
        ScriptedSink sink;
        {
            TransactionGuard transaction(guard.catalogs);
            ASSERT_TRUE(transaction.IsOpen());
            if (guard.catalogs.size() == 2) {
                ASSERT_TRUE(Write("half", &monthly));
            }
            sink.Expect(MsgKind::Warn, kErrDiskFull);
            disk_->Fill();
            EXPECT_FALSE(Write("lost"));
            // Room again: a statement the owner still sends must not run outside the
            // transaction it belongs to, nor be told.
            disk_->Free();
            EXPECT_FALSE(Write("after the end"));
            EXPECT_FALSE(transaction.Commit());
            EXPECT_FALSE(transaction.IsOpen());
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
        EXPECT_FALSE(AnyInsideTransaction());
        EXPECT_EQ(Stored(), "before");
        EXPECT_EQ(Stored(&monthly), "before");
        EXPECT_EQ(IntegrityCheck(daily), "ok");

        TransactionGuard next(daily);
        ASSERT_TRUE(next.IsOpen());
        ASSERT_TRUE(Write("next"));
        EXPECT_TRUE(next.Commit());
        EXPECT_EQ(Stored(), "next");
        ASSERT_TRUE(Write("before"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, SqliteEndedTransaction, testing::Values(TestEngine::Sqlite));

}  // namespace
