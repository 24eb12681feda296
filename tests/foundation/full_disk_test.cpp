// ctest-labels: db edges
// A full disk under a SQLite catalog, at the road's writes: the failure is told once, in the
// error table's words; a transaction the engine ended on it is neither run on, committed nor
// rolled back again, and nothing more is said; the next write after room is made works.
#include "support/full_disk.h"

#include <gtest/gtest.h>

#include "foundation/database.h"
#include "platform/file_errors.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"
#include "support/transaction_probe.h"

namespace {

class FullDiskRoadTest : public testing::Test {
  protected:
    void SetUp() override {
        KABUTO_REQUIRE_MARKET(market_);
        for (const CatalogConnection* catalog :
             {&Database().DailyConnection, &Database().MonthlyConnection}) {
            RecordsetPtr none;
            std::string create = "CREATE TABLE probe (v TEXT)";
            std::string insert = "INSERT INTO probe (v) VALUES ('before')";
            ASSERT_TRUE(ExecuteSql(*catalog, create, none) && ExecuteSql(*catalog, insert, none));
        }
    }

    static bool Write(const std::string& value, const CatalogConnection* catalog = nullptr) {
        RecordsetPtr none;
        std::string statement = "UPDATE probe SET v = ?";
        return ExecuteSql(catalog ? *catalog : Database().DailyConnection, statement, none,
                          {value});
    }
    static std::string Stored(const CatalogConnection* catalog = nullptr) {
        RecordsetPtr rs;
        std::string statement = "SELECT v FROM probe";
        if (!ExecuteSql(catalog ? *catalog : Database().DailyConnection, statement, rs)) return "?";
        return rs->Text(0);
    }
    static bool AnyInsideTransaction() {
        const DatabaseState& db = Database();
        return InsideTransaction(db.DailyConnection) || InsideTransaction(db.MonthlyConnection);
    }

    MarketFixture market_;
    FullDisk disk_;
};

TEST_F(FullDiskRoadTest, AWriteOutsideATransactionIsToldInTheTablesWords) {
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kErrDiskFull);
    disk_.Fill();
    EXPECT_FALSE(Write("lost"));
    EXPECT_TRUE(sink.AllShown());
    disk_.Free();
    EXPECT_EQ(Stored(), "before");
    EXPECT_TRUE(Write("next"));
    EXPECT_EQ(Stored(), "next");
}

// Each row: the catalogs of the guard and the one whose write meets the full disk, after a
// write to every catalog went in.
struct GuardCase {
    const char* Name;
    bool BothCatalogs;
};

class FullDiskGuardTest : public FullDiskRoadTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(FullDiskGuardTest, TheEndedTransactionIsLeftAsTheEngineLeftIt) {
    const CatalogConnection& daily = Database().DailyConnection;
    const CatalogConnection& monthly = Database().MonthlyConnection;
    std::vector<const CatalogConnection*> catalogs = {&daily};
    if (GetParam().BothCatalogs) catalogs.push_back(&monthly);
    ScriptedSink sink;
    {
        TransactionGuard transaction(catalogs);
        ASSERT_TRUE(transaction.IsOpen());
        if (GetParam().BothCatalogs) {
            ASSERT_TRUE(Write("half", &monthly));
        }
        sink.Expect(MsgKind::Warn, kErrDiskFull);
        disk_.Fill();
        EXPECT_FALSE(Write("lost"));
        // Room again: a statement the owner still sends must not run outside the
        // transaction it belongs to, nor be told.
        disk_.Free();
        EXPECT_FALSE(Write("after the end"));
        EXPECT_FALSE(transaction.Commit());
        EXPECT_FALSE(transaction.IsOpen());
    }
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_FALSE(AnyInsideTransaction());
    EXPECT_EQ(Stored(), "before");
    if (GetParam().BothCatalogs) {
        EXPECT_EQ(Stored(&monthly), "before");
    }
    EXPECT_EQ(IntegrityCheck(daily), "ok");

    TransactionGuard next(daily);
    ASSERT_TRUE(next.IsOpen());
    ASSERT_TRUE(Write("next"));
    EXPECT_TRUE(next.Commit());
    EXPECT_EQ(Stored(), "next");
}

const GuardCase kGuardCases[] = {{"OneCatalog", false}, {"TwoCatalogs", true}};
INSTANTIATE_TEST_SUITE_P(Sqlite, FullDiskGuardTest, testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
