// ctest-labels: tools pg edges
// A server that keeps the database "postgres" closed to its roles, as a hardened server does,
// and grants a role the installation's catalogs alone: the commands that work on catalogs that
// are there (user, market) need nothing more than they did before they held the server's
// catalogs, and Ctrl+C still cancels a statement of theirs that waits on a lock.
#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

constexpr const char* kRole = "kabuto_hardened";
constexpr const char* kRolePassword = "pw-hardened";

class HardenedServer : public FailedServerInstall {
  protected:
    void SetUp() override {
        FailedServerInstall::SetUp();
        if (IsSkipped()) return;
        const ToolRun fresh = CreateFresh();
        ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
        DropRole();
        OnServer(Catalog("postgres"),
                 std::string("CREATE ROLE ") + kRole + " LOGIN PASSWORD '" + kRolePassword + "'");
        for (const std::string& catalog : InstallationCatalogs())
            OnServer(Catalog(catalog.c_str()),
                     std::string("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + kRole);
        OnServer(Catalog("postgres"), "REVOKE CONNECT ON DATABASE postgres FROM PUBLIC");
        std::string error;
        ASSERT_TRUE(
            WriteSettei2(folder_.Path(),
                         PostgresPrefix(Env("KABUTO_PG_HOST"), std::stoi(Env("KABUTO_PG_PORT")),
                                        kRole, kRolePassword),
                         error))
            << error;
    }
    void TearDown() override {
        if (!PostgresTestPrefix().empty()) {
            OnServer(Catalog("postgres"), "GRANT CONNECT ON DATABASE postgres TO PUBLIC");
            DropRole();
        }
        FailedServerInstall::TearDown();
    }
    // The role and its rights in each catalog, gone.
    static void DropRole() {
        std::string error;
        for (const std::string& catalog : InstallationCatalogs())
            RunCatalogSql(Catalog(catalog.c_str()), std::string("DROP OWNED BY ") + kRole, {},
                          nullptr, error);
        RunCatalogSql(Catalog("postgres"), std::string("DROP ROLE IF EXISTS ") + kRole, {}, nullptr,
                      error);
        ResetDatabase();
    }
};
INSTANTIATE_TEST_SUITE_P(Postgres, HardenedServer, testing::Values(TestEngine::Postgres));

TEST_P(HardenedServer, UserAndMarketNeedNoRightOnPostgres) {
    const ToolRun user = Run({"user", folder_.Path(), "carol", "pw-carol"});
    EXPECT_EQ(user.exitCode, 0) << user.err;
    EXPECT_EQ(user.out, "user carol added (row 1)\n");
    const ToolRun market = Run({"market", folder_.Path(), "3", "20"});
    EXPECT_EQ(market.exitCode, 0) << market.err;
    EXPECT_GT(MarketRows(), 0);
}

// The market waits to read a table that another session has locked: Ctrl+C cancels the wait.
TEST_P(HardenedServer, CtrlCCancelsAWaitingStatement) {
    bool inTime = false;
    const ToolRun stopped = CtrlCWhileWaiting(
        {"market", folder_.Path(), "3", "20"}, ToolOptions{}, PriceCatalogName(kDailyCatalog),
        "LOCK TABLE TBL市場 IN ACCESS EXCLUSIVE MODE", inTime);
    EXPECT_TRUE(inTime) << "the tool ended while the lock was held";
    EXPECT_EQ(stopped.signal, SIGINT) << stopped.err;
    EXPECT_EQ(MarketRows(), 0);
}

}  // namespace
}  // namespace install_edges_cases
