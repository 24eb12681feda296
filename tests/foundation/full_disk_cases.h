#pragma once
// A full disk under a catalog, at the road's writes, run on SQLite (full_disk_test) and on the
// throwaway PostgreSQL server (full_disk_pg_test): the failure is told once, in the error
// table's words, a transaction it broke leaves nothing behind and says nothing more, and the
// next write after room is made works. SQLite's disk is filled under its files; the server's
// answers a write as its full disk does (the disk_full state).
#include <gtest/gtest.h>

#include <memory>

#include "foundation/database.h"
#include "platform/file_errors.h"
#include "support/full_disk.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"
#include "support/transaction_probe.h"

class FullDiskRoadTest : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        market_ = std::make_unique<MarketFixture>(GetParam());
        KABUTO_REQUIRE_MARKET(*market_);
        disk_ = std::make_unique<FullDisk>();
        for (const CatalogConnection* catalog :
             {&Database().DailyConnection, &Database().MonthlyConnection}) {
            // The server keeps its catalogs from one test to the next.
            Run(*catalog, "DROP TABLE IF EXISTS probe");
            Run(*catalog, "CREATE TABLE probe (v TEXT)");
            Run(*catalog, "INSERT INTO probe (v) VALUES ('before')");
        }
    }
    void TearDown() override { disk_.reset(); }

    bool OnServer() const { return GetParam() == TestEngine::Postgres; }
    // The next write to the probe fails as on a full disk.
    void Fill() {
        if (!OnServer()) return disk_->Fill();
        Run(Database().DailyConnection,
            "CREATE OR REPLACE FUNCTION fill_disk() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
            "'could not extend file' USING ERRCODE = 'disk_full'; END $$ LANGUAGE plpgsql");
        Run(Database().DailyConnection,
            "CREATE TRIGGER fill_disk BEFORE UPDATE ON probe FOR EACH ROW EXECUTE FUNCTION "
            "fill_disk()");
    }
    void Free() {
        if (!OnServer()) return disk_->Free();
        Run(Database().DailyConnection, "DROP TRIGGER IF EXISTS fill_disk ON probe");
    }

    static void Run(const CatalogConnection& catalog, std::string statement) {
        RecordsetPtr none;
        ASSERT_TRUE(ExecuteSql(catalog, statement, none)) << statement;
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

    std::unique_ptr<MarketFixture> market_;
    std::unique_ptr<FullDisk> disk_;
};

TEST_P(FullDiskRoadTest, AWriteIsToldInTheTablesWordsAndItsGuardSaysNothingMore) {
    for (const bool guarded : {false, true}) {
        SCOPED_TRACE(guarded ? "inside a transaction" : "on its own");
        ScriptedSink sink;
        Fill();
        sink.Expect(MsgKind::Warn, kErrDiskFull);
        {
            std::unique_ptr<TransactionGuard> transaction;
            if (guarded) {
                transaction = std::make_unique<TransactionGuard>(Database().DailyConnection);
                ASSERT_TRUE(transaction->IsOpen());
            }
            EXPECT_FALSE(Write("lost"));
            // The writer gives up: the guard goes without a commit.
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
        EXPECT_FALSE(AnyInsideTransaction());
        Free();
        EXPECT_EQ(Stored(), "before");
        EXPECT_TRUE(Write("next"));
        EXPECT_EQ(Stored(), "next");
        EXPECT_TRUE(Write("before"));
    }
}
