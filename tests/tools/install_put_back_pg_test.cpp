// ctest-labels: tools pg edges
// The put-back of a market a kill ended, on a server that two folders share: it undoes only
// what the killed market could have left. One killed before it committed anything left
// nothing, so a market another folder filled since stays, and the next command says what it
// found and goes on; one killed while its analysis ran leaves all to a program that wrote
// there since. The put-back holds the server's catalogs as the market did: while another
// command works on them it is refused, and the journal waits.
#include <csignal>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

class PutBackOnASharedServer : public TwoFoldersOnOneServer {
  protected:
    // The first folder's own files (the second folder is in it), but what a killed command
    // leaves for the next one to remove.
    std::map<std::string, std::string> FirstFolder() const {
        return WithoutKilledCommand(Without(Snapshot(First()), "second"));
    }
};
INSTANTIATE_TEST_SUITE_P(Postgres, PutBackOnASharedServer, testing::Values(TestEngine::Postgres));

// Killed while filling, and once its fill's transactions were noted, just before they commit.
TEST_P(PutBackOnASharedServer, AMarketKilledBeforeItCommittedLeavesAnothersMarketAlone) {
    MakeTwoFolders();
    ASSERT_FALSE(HasFatalFailure());
    int added = 0;
    for (const char* step : {"filling", "committing"}) {
        SCOPED_TRACE(step);
        const std::map<std::string, std::string> first = FirstFolder();
        EXPECT_EQ(RunStopped({"market", First(), "40", "120"}, step, SIGKILL).signal, SIGKILL);
        const ToolRun second = Run({"market", Second(), "40", "120"});
        ASSERT_EQ(second.exitCode, 0) << second.err;
        const int64_t rows = MarketRows();
        ASSERT_GT(rows, 0);

        const std::string id = "bob" + std::to_string(++added);
        const ToolRun next = Run({"user", First(), id, "pw"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_TRUE(Contains(next.err, EndedNote("market", First(), false))) << next.err;
        EXPECT_TRUE(Contains(next.err,
                             "market had committed none of its rows to the market "
                             "tables on the server, so the " +
                                 std::to_string(rows) +
                                 " rows there now are another's, written since, "
                                 "and stay"))
            << next.err;
        EXPECT_EQ(MarketRows(), rows);
        EXPECT_EQ(FirstFolder(), first);
        EXPECT_TRUE(Contains(Run({"user", First(), id, "pw"}).err, "exists already"));
        std::string error;
        ASSERT_TRUE(EmptyMarketTables(PostgresTestPrefix(), error)) << error;
        ResetDatabase();
    }
}

// Killed while its analysis ran, after it had filled the market: a memo another folder's
// program stored since cannot be told from its analysis's writes, and all stays.
TEST_P(PutBackOnASharedServer, AMarketKilledWhileAnalysingLeavesAllToWhatWasWrittenSince) {
    MakeTwoFolders();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RunStopped({"market", First(), "3", "20"}, "analysing", SIGKILL).signal, SIGKILL);
    OnServer(Catalog(PriceCatalogName(kDailyCatalog).c_str()),
             "UPDATE TBL銘柄属性 SET メモ = 'memo' WHERE 銘柄ID = '1301211'");
    const int64_t rows = MarketRows();
    ASSERT_GT(rows, 0);
    const ToolRun next = Run({"user", First(), "bob", "pw"});
    EXPECT_EQ(next.exitCode, 1) << next.err;
    EXPECT_TRUE(Contains(next.err,
                         "so all that market left stays as it is; nothing else was "
                         "done"))
        << next.err;
    EXPECT_EQ(MarketRows(), rows);
    RecordsetPtr memo;
    std::string error;
    ASSERT_TRUE(RunCatalogSql(Catalog(PriceCatalogName(kDailyCatalog).c_str()),
                              "SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = '1301211'", {}, &memo,
                              error))
        << error;
    ASSERT_EQ(memo->RecordCount(), 1);
    memo->MoveFirst();
    EXPECT_EQ(memo->Text(0), "memo");
    ASSERT_TRUE(EmptyMarketTables(PostgresTestPrefix(), error)) << error;
    ResetDatabase();
}

TEST_P(PutBackOnASharedServer, ThePutBackWaitsForAnotherCommandOnTheCatalogs) {
    MakeTwoFolders();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RunStopped({"market", First(), "3", "20"}, "filled", SIGKILL).signal, SIGKILL);
    const int64_t rows = MarketRows();
    ASSERT_GT(rows, 0);
    const std::map<std::string, std::string> left = FirstFolder();
    {
        PausedTool running;
        ASSERT_TRUE(running.Start({"user", Second(), "second", "pw"}, Paused("locked-server")));
        const ToolRun refused = Run({"user", First(), "bob", "pw"});
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_TRUE(Contains(refused.err,
                             "another kabuto-install command is working on the "
                             "catalogs"))
            << refused.err;
        EXPECT_EQ(MarketRows(), rows);
        EXPECT_EQ(FirstFolder(), left);
        EXPECT_EQ(running.Signal(SIGKILL).signal, SIGKILL);
    }
    const ToolRun next = Run({"user", First(), "bob", "pw"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(Contains(next.err, EndedNote("market", First()))) << next.err;
    EXPECT_EQ(MarketRows(), 0);
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}, {"bob", "pw"}}));
}

}  // namespace
}  // namespace install_edges_cases
