#pragma once
// The personal news and the portfolio's file under a locale that writes a decimal comma, as a
// Qt application takes it from the environment, and without the program's switch of the C
// library's numbers: the same sentences, "News.txt" and "PF.txt" as under "C", on SQLite
// (locale_news_edges_test) and on PostgreSQL (locale_news_edges_pg_test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/selection.h"
#include "platform/atomic_file.h"
#include "portfolio/news.h"
#include "portfolio/news_file.h"
#include "portfolio/portfolio_file.h"
#include "portfolio/state.h"
#include "support/comma_locale.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

class LocaleNews : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        KABUTO_REQUIRE_COMMA_LOCALE();
        market_ = std::make_unique<MarketFixture>(GetParam(), MarketSpec{1, 5});
        KABUTO_REQUIRE_MARKET(*market_);
    }
    void TearDown() override {
        News() = NewsState{};
        Portfolio() = PortfolioState{};
    }

    RecordsetPtr Daily(std::string statement, const std::vector<FieldValue>& parameters = {}) {
        RecordsetPtr rs;
        EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs, parameters)) << statement;
        return rs;
    }
    std::string File(const char* name) const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(market_->Path() + name, bytes)) << name;
        return bytes;
    }

    std::unique_ptr<MarketFixture> market_;
};

// A target of 1234.5 yen crossed between closes of 1230.25 and 1240.75, and a stop of 0.5 yen
// crossed on the way down from 0.75: the sentences write the prices as the Part gives them, and
// the files that one check and one save write are byte for byte those of "C".
TEST_P(LocaleNews, TheNewsAndTheFilesAreThoseOfC) {
    RecordsetPtr dates =
        Daily("SELECT 日付 FROM TBL日次 WHERE 銘柄ID = '0201100' ORDER BY 日付 DESC");
    ASSERT_TRUE(dates && dates->RecordCount() >= 2);
    const FieldValue newest = dates->Row(0)[0];
    const FieldValue before = dates->Row(1)[0];
    const struct {
        const char* id;
        double previous;
        double latest;
    } issues[] = {{"2001211", 1230.25, 1240.75}, {"2002211", 0.75, 0.25}};
    for (const auto& issue : issues) {
        const std::string id = issue.id;
        Daily("INSERT INTO TBL銘柄属性 (銘柄ID,銘柄名,証券コード,市場コード) VALUES (?,?,?,?)",
              {id, "銘柄" + id.substr(0, 4), id.substr(0, 4), id.substr(4)});
        for (const auto& [day, close] : {std::pair{before, issue.previous}, {newest, issue.latest}})
            Daily(
                "INSERT INTO TBL日次 (銘柄ID,日付,始値,高値,安値,終値,出来高) VALUES "
                "(?,?,?,?,?,?,?)",
                {id, day, close, close, close, close, 100.0});
    }
    ASSERT_TRUE(SetRSALL());
    ASSERT_TRUE(GetSijou());
    Portfolio().PfLists[0] = {{"2001211", 100, 1200.5, 1234.5, 0, 20240105}};
    Portfolio().PfLists[1] = {{"2002211", 1.5e20, 0.875, 0, 0.5, 20240105}};
    Portfolio().PfCounts = {1, 1, 0, 0};
    const std::string news =
        "<買い－1>銘柄2001は、1234.5円の目標株価に達しました。\r\n"
        "<買い－2>銘柄2002は、0.5円の損切株価に達しました。\r\n";
    ScriptedSink sink;
    const auto check = [&] {
        News() = NewsState{};
        GetLatestDataDate();
        EXPECT_TRUE(CheckPfNews());
        EXPECT_TRUE(SavePfFile());
        return std::pair{File(kNewsFileName), File(kPfFileName)};
    };
    const auto inC = check();
    ASSERT_EQ(News().NewsText, news) << "under C";
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    const auto underComma = check();
    EXPECT_EQ(News().NewsText, news);
    EXPECT_EQ(underComma.first, inC.first) << "News.txt";
    EXPECT_EQ(underComma.second, inC.second) << "PF.txt";
    EXPECT_TRUE(sink.Shown().empty());
}
