// ctest-labels: tools pg edges
// The undo of a killed kabuto-install command on the throwaway PostgreSQL server takes back only
// its own work: a market that someone wrote into after the kill (a program of another folder on
// the shared server) is not emptied, and catalogs the command made that hold someone's rows
// are not dropped; the next command says so and does nothing else.
#include <csignal>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

using UndoOnTheServer = FailedServerInstall;
INSTANTIATE_TEST_SUITE_P(Postgres, UndoOnTheServer, testing::Values(TestEngine::Postgres));

TEST_P(UndoOnTheServer, AMarketWrittenIntoAfterAKillIsNotEmptied) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
    const std::string daily = Catalog(PriceCatalogName(kDailyCatalog).c_str());
    const struct {
        const char* what;
        const char* statement;  // what the program of another folder does; none when empty
    } cases[] = {
        {"a memo stored", "UPDATE TBL銘柄属性 SET メモ = 'memo' WHERE 銘柄ID = '1301211'"},
        {"a split taken out", "DELETE FROM TBL分割係数"},
        {"nothing done", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = Snapshot(folder_.Path());
        EXPECT_EQ(RunStopped({"market", folder_.Path(), "3", "20"}, "analysed", SIGKILL).signal,
                  SIGKILL);
        if (*c.statement) OnServer(daily, c.statement);
        const int64_t rows = MarketRows();
        ASSERT_GT(rows, 0);
        const std::map<std::string, std::string> changed = Snapshot(folder_.Path());
        const ToolRun next = Run({"user", folder_.Path(), "keeper", "pw"});
        EXPECT_EQ(next.exitCode, 1) << next.err;
        if (!*c.statement) {
            EXPECT_TRUE(Contains(next.err, EndedNote("market", folder_.Path()))) << next.err;
            EXPECT_EQ(MarketRows(), 0);
            EXPECT_EQ(Snapshot(folder_.Path()), before);
            continue;
        }
        EXPECT_TRUE(Contains(next.err,
                             "the market on the server has changed since market wrote "
                             "it, so all that market left stays as it is; nothing "
                             "else was done"))
            << next.err;
        EXPECT_EQ(MarketRows(), rows);
        EXPECT_EQ(Without(Snapshot(folder_.Path()), ".kabuto-install-"),
                  WithoutKilledCommand(changed));
        // The next command finds a market there.
        const ToolRun again = Run({"market", folder_.Path(), "3", "20"});
        EXPECT_TRUE(Contains(again.err, "hold a market already")) << again.err;
        std::string error;
        ASSERT_TRUE(EmptyMarketTables(PostgresTestPrefix(), error)) << error;
        ResetDatabase();
    }
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
}

TEST_P(UndoOnTheServer, CatalogsAKilledCreateMadeAreKeptWhenTheyHoldRows) {
    KillACreateThatMadeTheCatalogs();
    ASSERT_FALSE(HasFatalFailure());
    // Someone adds a user to the catalogs made.
    std::string error;
    int32_t row = 0;
    ASSERT_TRUE(AddUser(PostgresTestPrefix(), UserSpec{"alice", "pw-alice"}, row, error)) << error;
    ResetDatabase();
    const ToolRun next = Run({"user", folder_.Path(), "keeper", "pw"});
    EXPECT_EQ(next.exitCode, 1) << next.err;
    EXPECT_TRUE(Contains(next.err, "catalog " + std::string(kUserCatalog) +
                                       " on the server has changed since create wrote it, so all "
                                       "that create left stays as it is; nothing else was done"))
        << next.err;
    EXPECT_EQ(ServerCatalogs(), InstallationCatalogs());
    EXPECT_EQ(Users(), (UserRows{{"alice", "pw-alice"}}));
}

}  // namespace
}  // namespace install_edges_cases
