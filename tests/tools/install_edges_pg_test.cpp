// ctest-labels: tools pg edges
// The cases of install_edges_cases.h on the throwaway PostgreSQL server, and a create or a
// market that fails partway on it: the installation it was to replace keeps its tables and
// rows, a catalog it made is dropped again, and a market it filled is taken out; one the server
// refused outright changed nothing, and is told so.
#include <unistd.h>

#include <functional>

#include "install_edges_cases.h"

namespace install_edges_cases {

INSTANTIATE_TEST_SUITE_P(Postgres, InstallEdges, testing::Values(TestEngine::Postgres));

INSTANTIATE_TEST_SUITE_P(Postgres, FailedServerInstall, testing::Values(TestEngine::Postgres));

// The replacement meets a table it cannot drop in the third catalog (a view of the user's
// depends on it), after the tables of the first two were replaced.
TEST_P(FailedServerInstall, ACreateThatFailsPartwayKeepsTheInstallationItWasToReplace) {
    InstallInUse();
    ASSERT_FALSE(HasFatalFailure());
    const std::string monthly = Catalog(PriceCatalogName(kMonthlyCatalog).c_str());
    OnServer(monthly, "CREATE VIEW kept_view AS SELECT * FROM TBL月次");
    for (const bool weeklyMissing : {false, true}) {
        SCOPED_TRACE(weeklyMissing ? "a catalog missing, made by the create" : "all there");
        if (weeklyMissing) {
            std::string error;
            EXPECT_TRUE(
                DropPostgresCatalog(PostgresTestPrefix(), PriceCatalogName(kWeeklyCatalog), error))
                << error;
        }
        const std::vector<std::string> catalogs = ServerCatalogs();
        const std::map<std::string, std::string> folder = Snapshot(folder_.Path());
        const std::string rows = DailyRows();
        ASSERT_NE(rows, "0");
        const ToolRun run = Run(CreateReplacing(), CreateInput());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // The tables are replaced inside transactions, which were rolled back: only a catalog
        // the create made had to be dropped again.
        EXPECT_TRUE(Contains(run.err, weeklyMissing ? "was undone" : "nothing was changed"))
            << run.err;
        EXPECT_EQ(ServerCatalogs(), catalogs);
        EXPECT_EQ(DailyRows(), rows);
        EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
        EXPECT_EQ(Snapshot(folder_.Path()), folder);
    }
    OnServer(monthly, "DROP VIEW kept_view");
    // With nothing in its way the replacement goes through.
    const ToolRun replaced = Run(CreateReplacing(), CreateInput());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
}

// The market is filled and analysed; the analysis file cannot be written at the end.
TEST_P(FailedServerInstall, AMarketThatFailsPartwayIsTakenOut) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
    ASSERT_EQ(symlink("missing/ATec.dat", folder_.File(kATecFileName).c_str()), 0);
    const std::map<std::string, std::string> folder = Snapshot(folder_.Path());
    const ToolRun run = Run({"market", folder_.Path(), "3", "20"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, kErrPathNotFound)) << run.err;
    EXPECT_TRUE(Contains(run.err, "was undone")) << run.err;
    EXPECT_EQ(MarketRows(), 0);
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
    EXPECT_EQ(Snapshot(folder_.Path()), folder);

    ASSERT_EQ(unlink(folder_.File(kATecFileName).c_str()), 0);
    const ToolRun again = Run({"market", folder_.Path(), "3", "20"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// The user may read the catalogs but the server takes no writes from them: the market writes
// nothing, and its undo, which finds no rows of its own there, changes nothing either.
TEST_P(FailedServerInstall, AMarketTheServerRefusesOutrightIsToldToHaveChangedNothing) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
    const std::vector<std::string> priceCatalogs = {PriceCatalogName(kDailyCatalog),
                                                    PriceCatalogName(kWeeklyCatalog),
                                                    PriceCatalogName(kMonthlyCatalog)};
    const std::string server = Catalog("postgres");
    const auto readOnlySessions = [&](bool on) {
        for (const std::string& catalog : priceCatalogs)
            OnServer(server, "ALTER DATABASE \"" + catalog + "\" " +
                                 (on ? "SET default_transaction_read_only = on"
                                     : "RESET default_transaction_read_only"));
    };
    // A role that may read every table and write none; "settei2.ini" signs in as it.
    const char* const role = "kabuto_install_reader";
    const auto readingRole = [&](bool on) {
        std::string error;
        RunCatalogSql(server, std::string("CREATE ROLE ") + role + " LOGIN", {}, nullptr, error);
        OnServer(server, std::string("ALTER ROLE ") + role + " PASSWORD 'reads-only'");
        for (const std::string& catalog : priceCatalogs)
            OnServer(Catalog(catalog.c_str()),
                     std::string("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") + role);
        const std::string prefix =
            on ? PostgresPrefix(Env("KABUTO_PG_HOST"), std::atoi(Env("KABUTO_PG_PORT").c_str()),
                                role, "reads-only")
               : PostgresTestPrefix();
        EXPECT_TRUE(WriteSettei2(folder_.Path(), prefix, error)) << error;
    };
    const struct {
        const char* what;
        std::function<void(bool)> refuse;
    } refusals[] = {
        {"sessions the server keeps read-only", readOnlySessions},
        {"a user without the right to write", readingRole},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        refusal.refuse(true);
        const std::map<std::string, std::string> folder = Snapshot(folder_.Path());
        const ToolRun run = Run({"market", folder_.Path(), "3", "20"});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(Contains(run.err, "market did not finish; nothing was changed")) << run.err;
        EXPECT_FALSE(Contains(run.err, "could not be")) << run.err;
        EXPECT_FALSE(Contains(run.err, "was undone")) << run.err;
        EXPECT_EQ(MarketRows(), 0);
        EXPECT_EQ(Snapshot(folder_.Path()), folder);
        refusal.refuse(false);
    }
    const ToolRun market = Run({"market", folder_.Path(), "3", "20"});
    EXPECT_EQ(market.exitCode, 0) << market.err;
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
}

}  // namespace install_edges_cases
