#pragma once
// The compound search's deviation bounds under a locale that writes a decimal comma, as a Qt
// application takes it from the environment, and without the program's switch of the C
// library's numbers: a bound of "1.5" lists what it lists under "C", on SQLite
// (locale_search_edges_test) and on PostgreSQL (locale_search_edges_pg_test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "screening/commands.h"
#include "screening/state.h"
#include "support/comma_locale.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

class LocaleSearch : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        KABUTO_REQUIRE_COMMA_LOCALE();
        market_ = std::make_unique<MarketFixture>(GetParam());
        KABUTO_REQUIRE_MARKET(*market_);
        InstallScreeningCommands();
    }
    void TearDown() override { ATec() = ATecState{}; }

    std::unique_ptr<MarketFixture> market_;
};

// An issue 1.2 % above its 5-day average stays out under a lower bound of 1.5 %; one at the
// bound and one above it are listed. The upper bound of the 25-day deviation keeps out one
// 0.25 % above it.
TEST_P(LocaleSearch, AFractionalDeviationBoundListsWhatItListsUnderC) {
    ATec().ATecTable = {{"1301211", 0, 0, 0, 1.2, 0},
                        {"1302212", 0, 0, 0, 1.5, 0},
                        {"1303213", 0, 0, 0, 1.6, 0},
                        {"1304214", 0, 0, 0, 2, 2.75}};
    ATec().ATecCount = 4;
    SearchSettei& conditions = Settei().Record.SearchSettei;
    conditions = SearchSettei{};
    conditions.乖離005DMin = {1, 0, "1.5"};
    conditions.乖離025DMax = {1, 0, "2.5"};
    const std::vector<std::string> expected = {"1302212", "1303213"};
    ScriptedSink sink;
    ASSERT_EQ(CompoundSearchIds(), expected) << "under C";
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(CompoundSearchIds(), expected);
    EXPECT_TRUE(sink.Shown().empty());
}
