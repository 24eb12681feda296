#pragma once
// Stored lines and barriers whose numbers cannot be read as finite numbers (NaN or the
// infinities on PostgreSQL, an overflowing literal or a text in a numeric column on SQLite):
// loaded and saved through the program's own routines, run on SQLite (lines_edges_test)
// and on the throwaway PostgreSQL server (lines_edges_pg_test).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/lines_geometry.h"
#include "analysis/lines_storage.h"
#include "foundation/database.h"
#include "foundation/signin.h"
#include "foundation/state.h"
#include "lines_fixture.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

namespace lines_edges_cases {

using Rows = std::vector<std::string>;

// A column and the SQL literal that spoils it.
struct Spoil {
    const char* column;
    const char* literal;
};

const ShasenRow kRowA{20240108, 1000, 2, 1100, 20240108, 900, 2, 950};
const ShasenRow kRowB{20240122, 1200, 3, 1300, 20240122, 1000, 3, 1050};
const ShasenRow kRowC{20240205, 1500, 1, 1600, 20240205, 1400, 1, 1450};
const ShasenRow kRowD{20240212, 800, 1, 850, 20240212, 700, 1, 750};

constexpr const char* kLineColumns =
    "番号, 上値左日付, 上値左価格, 上値右位置, 上値右価格, 下値左日付, 下値左価格, 下値右位置, "
    "下値右価格, user_id";
constexpr const char* kBarrierColumns = "番号, 上限, 下限, user_id";

// A stored value as the engine hands it back, with its type: "i:12", "d:1500", "d:nan",
// "d:inf", "t:'12abc'", "null".
inline std::string ValueDump(const FieldValue& value) {
    if (const auto* integer = std::get_if<int64_t>(&value)) return "i:" + std::to_string(*integer);
    if (const auto* number = std::get_if<double>(&value)) {
        char text[40];
        std::snprintf(text, sizeof text, "d:%.17g", *number);
        return text;
    }
    if (const auto* text = std::get_if<std::string>(&value)) return "t:'" + *text + "'";
    return "null";
}

inline std::string RowDump(const std::vector<FieldValue>& row) {
    std::string dump;
    for (const FieldValue& value : row) dump += (dump.empty() ? "" : "|") + ValueDump(value);
    return dump;
}

class LinesEdges : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        market_ = std::make_unique<MarketFixture>(GetParam(), MarketSpec{1, 10});
        KABUTO_REQUIRE_MARKET(*market_);
        user_ = Signin().UserRowId;
        // Lines and barriers are saved only for an issue that has its attribute row.
        for (size_t i = 0; i < kCaseIssues; ++i)
            Run("INSERT INTO TBL銘柄属性 (銘柄ID, 銘柄名) VALUES (?, 'case')", {IssueOfCase(i)});
    }

    // NaN and the infinities are floats a server column holds; SQLite turns an overflowing
    // literal into an infinity and keeps a text that is no number as text.
    std::vector<Spoil> LineSpoils() const {
        if (GetParam() == TestEngine::Postgres)
            return {{"上値左価格", "'NaN'"},
                    {"上値右価格", "'Infinity'"},
                    {"下値右価格", "'-Infinity'"}};
        return {{"上値左価格", "9e999"},
                {"下値右価格", "-9e999"},
                {"上値右価格", "'12abc'"},
                {"下値左日付", "'12abc'"}};
    }
    std::vector<Spoil> BarrierSpoils() const {
        if (GetParam() == TestEngine::Postgres) return {{"上限", "'NaN'"}, {"下限", "'-Infinity'"}};
        return {{"上限", "9e999"}, {"下限", "'12abc'"}};
    }

    RecordsetPtr Run(std::string statement, const std::vector<FieldValue>& parameters = {}) {
        RecordsetPtr rs;
        EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs, parameters)) << statement;
        return rs;
    }
    void StoreLine(const std::string& id, int32_t code, int32_t number, const ShasenRow& row) {
        Run(std::string("INSERT INTO TBL斜線 (銘柄ID, 線種, ") + kLineColumns +
                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, int64_t{code}, int64_t{number}, int64_t{row.UpperLeftDate}, row.UpperLeftPrice,
             int64_t{row.UpperRightOffset}, row.UpperRightPrice, int64_t{row.LowerLeftDate},
             row.LowerLeftPrice, int64_t{row.LowerRightOffset}, row.LowerRightPrice,
             int64_t{user_}});
    }
    void StoreBarrier(const std::string& id, int32_t number, double upper, double lower) {
        Run(std::string("INSERT INTO TBL関門 (銘柄ID, 線種, ") + kBarrierColumns +
                ") VALUES (?, 101, ?, ?, ?, ?)",
            {id, int64_t{number}, upper, lower, int64_t{user_}});
    }
    void SpoilRow(const char* table, const std::string& id, int32_t number, const Spoil& spoil) {
        Run(std::string("UPDATE ") + table + " SET " + spoil.column + " = " + spoil.literal +
                " WHERE 銘柄ID = ? AND 番号 = ?",
            {id, int64_t{number}});
    }
    // Every row of the issue in the table, every value with its stored type.
    Rows Stored(const char* table, const char* columns, const std::string& id) {
        RecordsetPtr rs = Run(std::string("SELECT ") + columns + " FROM " + table +
                                  " WHERE 銘柄ID = ? ORDER BY 線種, 番号, user_id",
                              {id});
        Rows rows;
        for (int r = 0; rs && r < rs->RecordCount(); ++r) rows.push_back(RowDump(rs->Row(r)));
        return rows;
    }
    Rows StoredLines(const std::string& id) { return Stored("TBL斜線", kLineColumns, id); }
    Rows StoredBarriers(const std::string& id) { return Stored("TBL関門", kBarrierColumns, id); }
    // A line row as the program stores it.
    std::string LineDump(int32_t number, const ShasenRow& row) const {
        return RowDump({int64_t{number}, int64_t{row.UpperLeftDate}, row.UpperLeftPrice,
                        int64_t{row.UpperRightOffset}, row.UpperRightPrice,
                        int64_t{row.LowerLeftDate}, row.LowerLeftPrice,
                        int64_t{row.LowerRightOffset}, row.LowerRightPrice, int64_t{user_}});
    }
    std::string BarrierDump(int32_t number, double upper, double lower) const {
        return RowDump({int64_t{number}, upper, lower, int64_t{user_}});
    }
    static std::string Skipped(const char* what, int32_t number, const std::string& id) {
        return std::string("日足の") + what + " " + std::to_string(number) + "（銘柄ID " + id +
               "）は登録されている値を数値として読めないため、表示も更新もせずにそのまま残しました"
               "。";
    }
    static constexpr size_t kCaseIssues = 4;
    static std::string IssueOfCase(size_t index) { return "13010" + std::to_string(10 + index); }

    std::unique_ptr<MarketFixture> market_;
    int32_t user_ = 0;
};

using lines_fixture::WeeklyDatedSeries;

TEST_P(LinesEdges, AnUnreadableLineStaysAsStoredAndTheOthersSave) {
    const std::vector<Spoil> spoils = LineSpoils();
    for (size_t i = 0; i < spoils.size(); ++i) {
        const std::string id = IssueOfCase(i);
        SCOPED_TRACE(std::string(spoils[i].column) + " = " + spoils[i].literal);
        StoreLine(id, 101, 1, kRowA);
        StoreLine(id, 101, 2, kRowB);
        StoreLine(id, 101, 3, kRowC);
        SpoilRow("TBL斜線", id, 2, spoils[i]);
        const std::string spoilt = StoredLines(id).at(1);

        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, Skipped("斜線", 2, id));
        SeriesRecord daily = WeeklyDatedSeries(kChartDaily, 20);
        ASSERT_TRUE(LoadShasenKanmon(daily, id));
        // Not drawn, and its slot stays its own.
        EXPECT_EQ(daily.ShasenSlots[1].UpperLeftIndex, 0);
        EXPECT_EQ(daily.ShasenSlots[2].UpperLeftIndex, kUnsetIndex);
        EXPECT_EQ(daily.ShasenSlots[3].UpperLeftIndex, 4);
        daily.ShasenSlots[1] = AnchorShasenRow(kRowD, daily, 1);  // the user redraws line 1
        ASSERT_TRUE(SaveShasenDB(daily, id, 5));
        const Rows saved{LineDump(1, kRowD), spoilt, LineDump(3, kRowC)};
        EXPECT_EQ(StoredLines(id), saved);

        // The program loads the chart again after a save; the next save tells nothing new.
        ASSERT_TRUE(LoadShasenKanmon(daily, id));
        ASSERT_TRUE(SaveShasenDB(daily, id, 5));
        EXPECT_EQ(StoredLines(id), saved);
        EXPECT_TRUE(sink.AllShown());
    }
}

TEST_P(LinesEdges, AnUnreadableBarrierStaysAsStoredAndTheOthersSave) {
    const std::vector<Spoil> spoils = BarrierSpoils();
    for (size_t i = 0; i < spoils.size(); ++i) {
        const std::string id = IssueOfCase(i);
        SCOPED_TRACE(std::string(spoils[i].column) + " = " + spoils[i].literal);
        StoreBarrier(id, 1, 1500, 1400);
        StoreBarrier(id, 2, 900, 800);
        SpoilRow("TBL関門", id, 2, spoils[i]);
        const std::string spoilt = StoredBarriers(id).at(1);

        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, Skipped("関門", 2, id));
        SeriesRecord daily = WeeklyDatedSeries(kChartDaily, 20);
        PriceOverlay& window = OverlayOf(kChartDaily);
        std::array<KanmonRec, 4> work{};
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(LoadShasenKanmon(daily, id));
            EXPECT_EQ(daily.KanmonSlots[1].Upper, round == 0 ? 1500 : 2000);
            EXPECT_EQ(daily.KanmonSlots[2].Upper, kUnsetPrice);
            PlaceShasenKanmonShapes(window, daily, 3000);
            // The user moves barrier 1.
            PlaceKanmonShape(KanmonRec{2000, 1900, 1}, 3000, 1, window.SHP_関門10[1]);
            ASSERT_TRUE(SaveKanmonDB(window, id, work, 5));
            EXPECT_EQ(StoredBarriers(id), (Rows{BarrierDump(1, 2000, 1900), spoilt}));
        }
        EXPECT_TRUE(sink.AllShown());
    }
}

TEST_P(LinesEdges, AnUnreadableRowKeepsItsNumberUntilTheUserDrawsIntoItsSlot) {
    const std::string id = IssueOfCase(0);
    // Line 1 was deleted once: the rows 2 and 3 fill the slots 1 and 2.
    StoreLine(id, 101, 2, kRowA);
    StoreLine(id, 101, 3, kRowB);
    SpoilRow("TBL斜線", id, 2, LineSpoils().front());
    const Rows stored = StoredLines(id);

    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, Skipped("斜線", 2, id));
    SeriesRecord daily = WeeklyDatedSeries(kChartDaily, 20);
    ASSERT_TRUE(LoadShasenKanmon(daily, id));
    EXPECT_EQ(daily.ShasenSlots[1].UpperLeftIndex, kUnsetIndex);
    EXPECT_EQ(daily.ShasenSlots[2].UpperLeftIndex, 2);
    ASSERT_TRUE(SaveShasenDB(daily, id, 5));
    EXPECT_EQ(StoredLines(id), stored);

    // A line the user draws into the slot the row holds takes its place.
    ASSERT_TRUE(LoadShasenKanmon(daily, id));
    daily.ShasenSlots[1] = AnchorShasenRow(kRowC, daily, 1);
    ASSERT_TRUE(SaveShasenDB(daily, id, 5));
    EXPECT_EQ(StoredLines(id), (Rows{LineDump(1, kRowC), LineDump(2, kRowB)}));
    EXPECT_TRUE(sink.AllShown());

    // An unreadable weekly judgement line is no judgement line for the breakout check.
    StoreLine(id, 102, 0, kRowA);
    SpoilRow("TBL斜線", id, 0, LineSpoils().front());
    SeriesRecord weekly = WeeklyDatedSeries(kChartWeekly, 20);
    bool judgement = true;
    ASSERT_TRUE(LoadShasenDB(weekly, id, judgement));
    EXPECT_FALSE(judgement);
    EXPECT_EQ(weekly.ShasenSlots[0].UpperLeftIndex, kUnsetIndex);
}

}  // namespace lines_edges_cases
