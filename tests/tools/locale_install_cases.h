#pragma once
// The installation's generated market under a locale that writes a decimal comma: filled by
// the installation's code in this process, where the locale is switched as a Qt application
// takes it from the environment and nothing switches the C library's numbers back, the rows
// are those filled under "C", on SQLite (locale_install_edges_test) and on PostgreSQL
// (locale_install_edges_pg_test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/database.h"
#include "foundation/sql_builders.h"
#include "support/comma_locale.h"
#include "support/market_fixture.h"

// Every row of the tables a market fills, in the catalogs prefix names, table by table in the
// order of their first columns.
inline std::vector<std::vector<FieldValue>> MarketTableRows(const std::string& prefix) {
    const std::pair<const char*, std::vector<const char*>> tables[] = {
        {kDailyCatalog, {"TBL市場", "TBL業種", "TBL銘柄属性", kDailyTable, "TBL分割係数"}},
        {kWeeklyCatalog, {kWeeklyTable}},
        {kMonthlyCatalog, {kMonthlyTable}},
    };
    std::vector<std::vector<FieldValue>> rows;
    for (const auto& [catalog, names] : tables) {
        const std::string connection = CatalogConnectionString(prefix, PriceCatalogName(catalog));
        for (const char* table : names) {
            RecordsetPtr read;
            std::string error;
            EXPECT_TRUE(RunCatalogSql(connection,
                                      std::string("SELECT * FROM ") + table + " ORDER BY 1, 2", {},
                                      &read, error))
                << table << ": " << error;
            rows.push_back({FieldValue(std::string(table))});
            for (int r = 0; read && r < read->RecordCount(); ++r) rows.push_back(read->Row(r));
        }
    }
    ResetDatabase();
    return rows;
}

class LocaleInstall : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override { KABUTO_REQUIRE_COMMA_LOCALE(); }
    void TearDown() override { ResetDatabase(); }

    // The rows of a small market filled by the installation's code.
    std::vector<std::vector<FieldValue>> FilledRows() {
        MarketFixture market(GetParam(), MarketFixture::SmallMarket(), false);
        if (market.Skipped()) return {};
        EXPECT_TRUE(market.Ready()) << market.Error();
        return MarketTableRows(market.Prefix());
    }
};

// The generated prices go into the catalogs as statement text: each with a point, so that
// every row has its seven values and each value is the one generated.
TEST_P(LocaleInstall, AMarketFilledUnderTheCommaLocaleHoldsTheRowsFilledUnderC) {
    const std::vector<std::vector<FieldValue>> inC = FilledRows();
    if (GetParam() == TestEngine::Postgres && inC.empty())
        GTEST_SKIP() << "no PostgreSQL test server";
    ASSERT_GT(inC.size(), 1000u);
    std::vector<std::vector<FieldValue>> underComma;
    {
        const UnderCommaLocale comma;
        ASSERT_TRUE(comma.Active());
        underComma = FilledRows();
    }
    EXPECT_EQ(underComma.size(), inC.size());
    EXPECT_TRUE(underComma == inC);
}
