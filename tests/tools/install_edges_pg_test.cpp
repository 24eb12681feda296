// ctest-labels: tools pg edges
// The cases of install_edges_cases.h on the throwaway PostgreSQL server, and a create or a
// market that fails partway on it: the installation it was to replace keeps its tables and
// rows, a catalog it made is dropped again, and a market it filled is taken out.
#include <unistd.h>

#include "install_edges_cases.h"

namespace install_edges_cases {

INSTANTIATE_TEST_SUITE_P(Postgres, InstallEdges, testing::Values(TestEngine::Postgres));

class FailedServerInstall : public InstallEdges {
  protected:
    // The server keeps its catalogs from one test to the next.
    void TearDown() override {
        std::string error;
        RunCatalogSql(Catalog(PriceCatalogName(kMonthlyCatalog).c_str()),
                      "DROP VIEW IF EXISTS kept_view", {}, nullptr, error);
        InstallEdges::TearDown();
    }
    static std::string Catalog(const char* name) {
        return CatalogConnectionString(PostgresTestPrefix(), name);
    }
    static void OnServer(const std::string& catalog, const std::string& statement) {
        std::string error;
        EXPECT_TRUE(RunCatalogSql(catalog, statement, {}, nullptr, error)) << error;
        ResetDatabase();
    }
    static std::vector<std::string> ServerCatalogs() {
        std::vector<std::string> present;
        std::string error;
        EXPECT_TRUE(FindInstallationCatalogs(PostgresTestPrefix(), present, error)) << error;
        ResetDatabase();
        return present;
    }
    // The daily rows of the market, which the first catalog replaced would take.
    static std::string DailyRows() {
        RecordsetPtr count;
        std::string error;
        if (!RunCatalogSql(Catalog(PriceCatalogName(kDailyCatalog).c_str()),
                           "SELECT COUNT(*) FROM TBL日次", {}, &count, error))
            return error;
        ResetDatabase();
        return count->Text(0);
    }
    std::vector<std::string> CreateReplacing() const {
        std::vector<std::string> args = CreateArgs();
        args.push_back("--replace");
        return args;
    }
};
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
        EXPECT_TRUE(Contains(run.err, "was undone")) << run.err;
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

}  // namespace install_edges_cases
