// ctest-labels: tools pg edges
// kabuto-install ended on its way, on the throwaway PostgreSQL server: Ctrl+C ends a market
// that waits on a lock another session holds, without waiting for it, and changes nothing; a
// market stopped or killed is taken out; catalogs a killed create made are dropped by the next
// command of the tool in its folder.
#include <csignal>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

using StoppedServerInstall = FailedServerInstall;
INSTANTIATE_TEST_SUITE_P(Postgres, StoppedServerInstall, testing::Values(TestEngine::Postgres));

// The market waits to write a table that another session has locked, as it would while a
// program holds it: Ctrl+C cancels the wait, and the lock is still held when the tool has ended.
// (A replacement does not wait so: it is refused while another session is connected.)
TEST_P(StoppedServerInstall, CtrlCEndsAMarketThatWaitsOnALock) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
    const std::map<std::string, std::string> folder = Snapshot(folder_.Path());
    bool inTime = false;
    const ToolRun stopped = CtrlCWhileWaiting({"market", folder_.Path(), "3", "20"}, ToolOptions{},
                                              PriceCatalogName(kDailyCatalog),
                                              "LOCK TABLE TBL日次 IN SHARE MODE", inTime);
    EXPECT_TRUE(inTime) << "the tool ended while the lock was held";
    EXPECT_EQ(stopped.signal, SIGINT);
    EXPECT_TRUE(Contains(stopped.err, "market was stopped by SIGINT (Ctrl+C); nothing was changed"))
        << stopped.err;
    EXPECT_EQ(MarketRows(), 0);
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
    EXPECT_EQ(Snapshot(folder_.Path()), folder);
}

TEST_P(StoppedServerInstall, AMarketStoppedOrKilledIsTakenOut) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
    const std::map<std::string, std::string> folder = Snapshot(folder_.Path());
    for (const char* step : {"filled", "analysing"}) {
        SCOPED_TRACE(step);
        const ToolRun stopped = RunStopped({"market", folder_.Path(), "3", "20"}, step, SIGTERM);
        EXPECT_EQ(stopped.signal, SIGTERM);
        EXPECT_TRUE(Contains(stopped.err, "market was stopped by SIGTERM (a kill) and was undone"))
            << stopped.err;
        EXPECT_EQ(MarketRows(), 0);
        EXPECT_EQ(Snapshot(folder_.Path()), folder);

        EXPECT_EQ(RunStopped({"market", folder_.Path(), "3", "20"}, step, SIGKILL).signal, SIGKILL);
        EXPECT_GT(MarketRows(), 0);
        const ToolRun next = Run({"user", folder_.Path(), "keeper", "pw"});
        EXPECT_EQ(next.exitCode, 1) << next.err;
        EXPECT_TRUE(Contains(next.err, EndedNote("market", folder_.Path()))) << next.err;
        EXPECT_EQ(MarketRows(), 0);
        EXPECT_EQ(Snapshot(folder_.Path()), folder);
    }
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
}

TEST_P(StoppedServerInstall, CatalogsAKilledCreateMadeAreDroppedByTheNextCommand) {
    KillACreateThatMadeTheCatalogs();
    ASSERT_FALSE(HasFatalFailure());
    const ToolRun next = Run({"user", folder_.Path(), "keeper", "pw"});
    EXPECT_EQ(next.exitCode, 1) << next.err;
    EXPECT_TRUE(Contains(next.err, EndedNote("create", folder_.Path()))) << next.err;
    EXPECT_TRUE(Contains(next.err, "cannot read settei2.ini")) << next.err;
    EXPECT_TRUE(ServerCatalogs().empty());
    EXPECT_TRUE(Snapshot(folder_.Path()).empty());
}

}  // namespace
}  // namespace install_edges_cases
