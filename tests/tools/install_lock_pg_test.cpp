// ctest-labels: tools pg edges
// One command at a time on a server's catalogs: two folders whose settei2.ini name the same
// PostgreSQL catalogs, a command running in one, and a market or a create --pg in the other is
// refused at once with exit status 2, saying so, and changes nothing on the server or in its
// folder; so is one whose catalogs are not made yet.
#include <csignal>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

class ServerLock : public TwoFoldersOnOneServer {
  protected:
    std::vector<std::string> Create(const std::string& folder, bool replace) const {
        std::vector<std::string> args = CreateArgs(folder);
        if (replace) args.push_back("--replace");
        return args;
    }
    static void ExpectRefused(const ToolRun& run) {
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_TRUE(Contains(run.err, "another kabuto-install command is working on the catalogs"))
            << run.err;
        EXPECT_TRUE(Contains(run.err, "; nothing was changed.")) << run.err;
        EXPECT_EQ(run.out, "");
    }
};
INSTANTIATE_TEST_SUITE_P(Postgres, ServerLock, testing::Values(TestEngine::Postgres));

// Every pairing of market and create --pg --replace, the first paused in one folder while the
// second runs in the other.
TEST_P(ServerLock, ASecondCommandOnTheSameCatalogsIsRefusedAtOnce) {
    MakeTwoFolders();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* what;
        std::vector<std::string> first;
        std::vector<std::string> second;
    } pairs[] = {
        {"two markets", Market(First()), Market(Second())},
        {"a market, then a create", Market(First()), Create(Second(), true)},
        {"a create, then a market", Create(First(), true), Market(Second())},
        {"two creates", Create(First(), true), Create(Second(), true)},
    };
    const std::map<std::string, std::string> second = Snapshot(Second());
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.what);
        PausedTool running;
        ASSERT_TRUE(running.Start(pair.first, Paused("set-aside")));
        ExpectRefused(Run(pair.second, CreateInput()));
        EXPECT_EQ(Snapshot(Second()), second);
        EXPECT_EQ(running.Signal(SIGINT).signal, SIGINT);
        EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
        EXPECT_EQ(MarketRows(), 0);
    }
    const ToolRun market = Run(Market(Second()));
    EXPECT_EQ(market.exitCode, 0) << market.err;
}

// Where the catalogs are not made yet, the first create holds them all the same.
TEST_P(ServerLock, TwoCreatesOfCatalogsNotMadeYetAreOneAfterTheOther) {
    MakeTwoFolders();
    ASSERT_FALSE(HasFatalFailure());
    for (const std::string& catalog : ServerCatalogs()) {
        std::string error;
        ASSERT_TRUE(DropPostgresCatalog(PostgresTestPrefix(), catalog, error)) << error;
    }
    ResetDatabase();
    ASSERT_EQ(ServerCatalogs(), std::vector<std::string>{});
    const std::map<std::string, std::string> second = Snapshot(Second());
    {
        PausedTool running;
        ASSERT_TRUE(running.Start(Create(First(), false), Paused("catalogs-made")));
        ExpectRefused(Run(Create(Second(), false), CreateInput()));
        EXPECT_EQ(Snapshot(Second()), second);
        EXPECT_EQ(running.Signal(SIGINT).signal, SIGINT);
    }
    EXPECT_EQ(ServerCatalogs(), std::vector<std::string>{});
    const ToolRun create = Run(Create(Second(), false), CreateInput());
    EXPECT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(ServerCatalogs().size(), 4u);
}

}  // namespace
}  // namespace install_edges_cases
