// ctest-labels: edges pg
#include <QObject>
#include <QProgressBar>
#include <cstdlib>

#include "foundation/database.h"
#include "foundation/postgres_driver.h"
#include "screening_edges_cases.h"
#include "support/stopped_backend.h"
#include "ui/progress_window.h"

INSTANTIATE_TEST_SUITE_P(Postgres, ScreeningEdgesTest, testing::Values(TestEngine::Postgres));

namespace {

constexpr const char* kFewSlotsRole = "kabuto_few_slots";

std::string ServerCatalog(const MarketFixture& market) {
    return CatalogConnectionString(market.Prefix(), "postgres");
}

// From here on the program reaches the catalogs through a role that the server grants at
// most `limit` connections, as a shared server with few free slots does: the refusal is of
// the same kind. The fixture's own login keeps its rights.
void SignInThroughFewSlots(const MarketFixture& market, int limit) {
    std::string error;
    // The role stays on the throwaway server from one test to the next.
    RunCatalogSql(ServerCatalog(market), std::string("CREATE ROLE ") + kFewSlotsRole + " LOGIN", {},
                  nullptr, error);
    ASSERT_TRUE(RunCatalogSql(ServerCatalog(market),
                              std::string("ALTER ROLE ") + kFewSlotsRole +
                                  " PASSWORD 'few-slots' CONNECTION LIMIT " + std::to_string(limit),
                              {}, nullptr, error))
        << error;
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
    StopReadWorkers();
    DisconnectAllCatalogs();
    Database().ConnectionPrefix =
        PostgresPrefix(std::getenv("KABUTO_PG_HOST"), std::atoi(std::getenv("KABUTO_PG_PORT")),
                       kFewSlotsRole, "few-slots");
    OpenPriceDatabases();
}

}  // namespace

// A run takes the connections the server grants: workers it refuses leave the issues to the
// others, and a second run goes on with the workers of the first. A server that grants the
// workers none ends the run at its first issue with its refusal told once, and the earlier
// results stay.
TEST_P(ScreeningEdgesTest, ARunGoesOnWithTheConnectionsTheServerGrants) {
    const std::vector<std::string> ids = Ids();
    const struct {
        const char* name;
        int limit;  // the main thread holds three: the user, daily and monthly catalogs
        bool analysed;
    } cases[] = {{"two workers' worth", 7, true}, {"none for the workers", 3, false}};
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
