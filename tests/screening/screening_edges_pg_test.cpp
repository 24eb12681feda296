// ctest-labels: edges pg
#include <QObject>
#include <QProgressBar>
#include <cstdlib>

#include "analysis/state.h"
#include "foundation/database.h"
#include "foundation/postgres_driver.h"
#include "screening_edges_cases.h"
#include "support/stopped_backend.h"
#include "support/weekly_lines.h"
#include "ui/progress_window.h"
#include "views/chart_view_fixture.h"
#include "views/chart_views.h"
#include "views/view_rules.h"

INSTANTIATE_TEST_SUITE_P(Postgres, ScreeningEdgesTest, testing::Values(TestEngine::Postgres));

namespace {

constexpr const char* kFewSlotsRole = "kabuto_few_slots";

std::string ServerCatalog(const MarketFixture& market) {
    return CatalogConnectionString(market.Prefix(), "postgres");
}

// A role that may reach every catalog of the market, as the program's users do.
void GrantFewSlotsRole(const MarketFixture& market) {
    std::string error;
    // The role stays on the throwaway server from one test to the next.
    RunCatalogSql(ServerCatalog(market), std::string("CREATE ROLE ") + kFewSlotsRole + " LOGIN", {},
                  nullptr, error);
    for (const char* catalog : {kDailyCatalog, kWeeklyCatalog, kMonthlyCatalog}) {
        const std::string connection =
            CatalogConnectionString(market.Prefix(), PriceCatalogName(catalog));
        ASSERT_TRUE(RunCatalogSql(
            connection, std::string("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + kFewSlotsRole,
            {}, nullptr, error))
            << error;
    }
    ASSERT_TRUE(RunCatalogSql(CatalogConnectionString(market.Prefix(), kUserCatalog),
                              std::string("GRANT ALL ON velm_user_test TO ") + kFewSlotsRole, {},
                              nullptr, error))
        << error;
}

// From here on the program reaches the catalogs through the role, which the server grants at
// most `limit` connections, as a shared server with few free slots does: the refusal is of
// the same kind. The fixture's own login keeps its rights.
void LimitFewSlotsRole(const MarketFixture& market, int limit) {
    std::string error;
    ASSERT_TRUE(RunCatalogSql(ServerCatalog(market),
                              std::string("ALTER ROLE ") + kFewSlotsRole +
                                  " PASSWORD 'few-slots' CONNECTION LIMIT " + std::to_string(limit),
                              {}, nullptr, error))
        << error;
    StopReadWorkers();
    DisconnectAllCatalogs();
    Database().ConnectionPrefix =
        PostgresPrefix(std::getenv("KABUTO_PG_HOST"), std::atoi(std::getenv("KABUTO_PG_PORT")),
                       kFewSlotsRole, "few-slots");
    OpenPriceDatabases();
}

void SignInThroughFewSlots(const MarketFixture& market, int limit) {
    GrantFewSlotsRole(market);
    LimitFewSlotsRole(market, limit);
}

// The program's own login again, which the server grants what it has.
void SignInWithoutLimit(const MarketFixture& market) {
    StopReadWorkers();
    DisconnectAllCatalogs();
    Database().ConnectionPrefix = market.Prefix();
    OpenPriceDatabases();
}

// What a run leaves that another PC sees: its answer, its messages, the file, the rows.
struct RunOutcome {
    bool Ok = false;
    std::vector<std::pair<MsgKind, std::string>> Messages;
    std::string File;
    std::vector<std::string> Rows;
};

}  // namespace

// Every limit from the smallest at which the run's own reads fit up to 20, with and without
// weekly lines, with some workers, every one or none granted their connections: each issue
// is analysed once, the rows and the file are those of a run with no limit, and a weekly
// chart opened right after the run opens, though the run's idle workers hold what was free.
TEST_P(ScreeningEdgesTest, EveryConnectionLimitLeavesWhatARunWithNoLimitLeaves) {
    const std::vector<std::string> ids = Ids();
    ASSERT_TRUE(DrawWeeklyLines(ids));
    GrantFewSlotsRole(*market_);
    ShowWholeListInFrame(1200, 800);
    const struct FrameGone {
        ~FrameGone() { DestroyMainFrame(); }
    } frameGone;
    std::string sql;
    ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
    const auto outcomeOf = [&](bool weekly) {
        const std::string on = weekly ? "1" : "0";
        Settei().Record.UserSettei.CHK_斜線 = Settei().Record.UserSettei.CHK_関門 = weekly ? 1 : 0;
        Daily("UPDATE TBL銘柄属性 SET 上昇率 = NULL, 法則 = NULL, 斜線D = 1, 関門D = 1, 斜線W = " +
              on + ", 関門W = " + on);
        EarlierResults();
        const size_t shownBefore = sink_.Shown().size();
        RunOutcome outcome;
        // Four workers want more than the largest limit grants them beside the main thread.
        outcome.Ok = RunAnalysisLoop(sql, 4);
        outcome.Messages.assign(sink_.Shown().begin() + shownBefore, sink_.Shown().end());
        outcome.File = ATecBytes();
        outcome.Rows = AttributeRows();
        return outcome;
    };
    for (const bool weekly : {false, true}) {
        SignInWithoutLimit(*market_);
        const RunOutcome unlimited = outcomeOf(weekly);
        ASSERT_TRUE(unlimited.Ok);
        ASSERT_TRUE(unlimited.Messages.empty());
        ASSERT_EQ(ATec().ATecTable.size(), ids.size());
        // The main thread reads the user, daily and monthly catalogs, and the weekly one for
        // the lines; the weekly chart needs the weekly one.
        for (int limit = 3; limit <= 20; ++limit) {
            const std::string name = std::string(weekly ? "weekly lines" : "no lines") +
                                     ", limit " + std::to_string(limit);
            LimitFewSlotsRole(*market_, limit);
            const RunOutcome limited = outcomeOf(weekly);
            EXPECT_EQ(limited.Ok, unlimited.Ok) << name;
            EXPECT_EQ(limited.Messages, unlimited.Messages) << name;
            EXPECT_TRUE(limited.File == unlimited.File) << name;
            EXPECT_TRUE(limited.Rows == unlimited.Rows) << name;
            EXPECT_EQ(ATec().ATecTable.size(), ids.size()) << name;
            SelectionWindow().Grid().SetRow(2);
            SelectionWindow().Grid().SetRowSel(2);
            const size_t shownBefore = sink_.Shown().size();
            DoCommand(kViewWeekly);
            EXPECT_EQ(sink_.Shown().size(), shownBefore) << name;
            EXPECT_GT(Series().WeeklySeries.Count, 0) << name;
            DoCommand(kViewList);
        }
    }
}

// A run takes the connections the server grants: workers it refuses leave the issues to the
// others, and a second run goes on with the workers of the first. A server that grants less
// than the run's own reads ends the run at its first issue with its refusal told once, and
// the earlier results stay.
TEST_P(ScreeningEdgesTest, ARunGoesOnWithTheConnectionsTheServerGrants) {
    const std::vector<std::string> ids = Ids();
    const struct {
        const char* name;
        int limit;  // the main thread reads three: the user, daily and monthly catalogs
        bool analysed;
    } cases[] = {{"two workers' worth", 7, true}, {"less than the run's own reads", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) SetUp();  // a fresh market for each case
        const std::vector<ATecRecord> earlier = EarlierResults();
        const std::string bytes = ATecBytes();
        SignInThroughFewSlots(*market_, c.limit);
        ScriptedSink sink;
        if (!c.analysed) sink.Expect(MsgKind::Warn);
        for (int run = 0; run < (c.analysed ? 2 : 1); ++run) {
            Daily("UPDATE TBL銘柄属性 SET 上昇率 = NULL");
            EXPECT_EQ(RunManualAnalysis(), c.analysed) << run;
            EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL").size(), c.analysed ? ids.size() : 0u) << run;
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), c.analysed ? 0u : 1u);
        if (c.analysed) continue;
        EXPECT_EQ(ATecBytes(), bytes);
        EXPECT_EQ(ATec().ATecTable, earlier);
    }
}

// The server process of the run's writes stops answering partway: the run ends, and the user
// hears of it once, in the program's language, however many statements the lost transaction
// refuses after it.
TEST_P(ScreeningEdgesTest, AServerThatStopsAnsweringIsToldOnce) {
    const struct ShortAnswerLimit {
        ShortAnswerLimit() { PostgresAnswerLimit() = std::chrono::milliseconds(1500); }
        ~ShortAnswerLimit() { PostgresAnswerLimit() = kPostgresAnswerLimit; }
    } shortLimit;
    RecordsetPtr pid = Daily("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid);
    std::optional<StoppedBackend> stopped;
    const QObject user;
    QObject::connect(ProgressWindow().Bar(), &QProgressBar::valueChanged, &user, [&](int done) {
        if (done == 5) stopped.emplace(static_cast<pid_t>(pid->Number(0)));
    });
    std::string sql;
    ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
    sink_.Expect(MsgKind::Warn, kTransactionLostMessage);
    // Workers read the issues, so that only the run's writes wait on the stopped process.
    EXPECT_FALSE(RunAnalysisLoop(sql, 4));
    EXPECT_TRUE(stopped && stopped->Stopped());
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(std::string(kTransactionLostMessage).find_first_of("abcdefghijklmnopqrstuvwxyz"),
              std::string::npos);
}
