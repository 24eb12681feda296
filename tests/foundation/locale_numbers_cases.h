#pragma once
// Prices on the database road under a locale that writes a decimal comma, as a Qt application
// takes it from the environment, and without the program's switch of the C library's numbers:
// a fractional number bound in a statement is stored, and a stored one read back, as under
// "C", on SQLite (locale_numbers_edges_test) and on PostgreSQL (locale_numbers_edges_pg_test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/number_rows.h"
#include "support/comma_locale.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

class LocaleNumbers : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        KABUTO_REQUIRE_COMMA_LOCALE();
        market_ = std::make_unique<MarketFixture>(GetParam());
        KABUTO_REQUIRE_MARKET(*market_);
        id_ = market_->Summary().FirstIssueId;
        RecordsetPtr newest = Daily("SELECT MAX(日付) FROM TBL日次 WHERE 銘柄ID = ?", {id_});
        ASSERT_TRUE(newest);
        day_ = static_cast<int64_t>(newest->Number(0));
    }

    RecordsetPtr Daily(std::string statement, const std::vector<FieldValue>& parameters = {}) {
        RecordsetPtr rs;
        EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs, parameters)) << statement;
        return rs;
    }
    // The fields of the newest row of the issue, read as the lists and tables read them.
    std::vector<double> NewestRow(const std::string& columns) {
        RecordsetPtr rs =
            Daily("SELECT " + columns + " FROM TBL日次 WHERE 銘柄ID = ? AND 日付 = ?", {id_, day_});
        std::vector<double> fields;
        if (!rs || rs->RecordCount() != 1) return fields;
        for (int i = 0; i < rs->FieldCount(); ++i) fields.push_back(rs->Number(i));
        return fields;
    }
    // The same fields as the bar loads read them.
    std::vector<double> NewestRowNumbers(const std::string& columns) {
        std::string statement = "SELECT " + columns + " FROM TBL日次 WHERE 銘柄ID = ? AND 日付 = ?";
        NumberRows rows;
        EXPECT_TRUE(ExecuteNumberSql(Database().DailyConnection, statement, rows, {id_, day_}));
        std::vector<double> fields;
        if (rows.RecordCount() != 1) return fields;
        for (int i = 0; i < rows.FieldCount(); ++i) fields.push_back(rows.Number(0, i));
        return fields;
    }

    std::unique_ptr<MarketFixture> market_;
    std::string id_;
    int64_t day_ = 0;
};

// A save of a price row binds its prices: 128.5 is stored as 128.5, and a price of seventeen
// digits keeps every bit, whether one statement or a batch carries it.
TEST_P(LocaleNumbers, AFractionalPriceBoundInAStatementIsStoredAsUnderC) {
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    ScriptedSink sink;
    const double third = 0.1 + 0.2;
    Daily("UPDATE TBL日次 SET 終値 = ?, 高値 = ? WHERE 銘柄ID = ? AND 日付 = ?",
          {128.5, third, id_, day_});
    EXPECT_EQ(NewestRow("終値, 高値"), (std::vector<double>{128.5, third}));
    const BatchResult batch = ExecuteBatch(
        Database().DailyConnection,
        {{"UPDATE TBL日次 SET 始値 = ? WHERE 銘柄ID = ? AND 日付 = ?", {2345.67, id_, day_}},
         {"UPDATE TBL日次 SET 安値 = ? WHERE 銘柄ID = ? AND 日付 = ?", {-1.5, id_, day_}}});
    EXPECT_EQ(batch.End, BatchEnd::Done) << batch.Error;
    EXPECT_EQ(NewestRow("始値, 安値"), (std::vector<double>{2345.67, -1.5}));
    EXPECT_TRUE(sink.Shown().empty());
}

// A stored 139.4 is read as 139.4 in every form an engine hands it over: its own column, and
// the exact and the single-precision number types of a computed field.
TEST_P(LocaleNumbers, AStoredFractionIsReadWhole) {
    Daily("UPDATE TBL日次 SET 終値 = 139.4, 始値 = 2345.67 WHERE 銘柄ID = ? AND 日付 = ?",
          {id_, day_});
    const std::string columns =
        "終値, 始値, CAST(終値 AS NUMERIC(10, 2)), CAST(終値 AS REAL), 終値 * 2";
    const std::vector<double> expected = {139.4, 2345.67, 139.4, 139.4, 278.8};
    ASSERT_EQ(NewestRow(columns), expected) << "under C";
    ASSERT_EQ(NewestRowNumbers(columns), expected) << "under C";
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(NewestRow(columns), expected);
    EXPECT_EQ(NewestRowNumbers(columns), expected);
}
