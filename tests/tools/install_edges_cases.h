#pragma once
// kabuto-install meeting what is there, on SQLite (install_edges_test) and on the throwaway
// PostgreSQL server (install_edges_pg_test): a user ID or a market that exists already is
// refused in the tool's own words, and a command that fails partway leaves the folder and the
// server as they were before it.
#include "install_edges_fixture.h"

namespace install_edges_cases {

TEST_P(InstallEdges, AUserWhoseIdExistsIsRefusedByNameAndItsRowKept) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    const struct {
        const char* id;
        const char* password;
        int exitCode;
    } cases[] = {
        {"alice", "pw-first", 0},
        {"alice", "pw-second", 1},
        {"alice", "pw-first", 1},  // the same password again
        {"bob", "pw-bob", 0},
        {"Alice", "pw-other", 0},  // the sign-in tells IDs by case: another user
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.password);
        const ToolRun run = Run({"user", folder_.Path(), c.id, c.password});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.exitCode == 0) continue;
        EXPECT_TRUE(Contains(run.err, std::string("user ") + c.id + " exists already (row 1)"))
            << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(Users(), (UserRows{{"alice", "pw-first"}, {"bob", "pw-bob"}, {"Alice", "pw-other"}}));
}

TEST_P(InstallEdges, AMarketOverAMarketIsRefusedInTheToolsWords) {
    InstallInUse();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = Snapshot(folder_.Path());
    int64_t issues = 0;
    const int64_t rows = MarketRows(&issues);
    ASSERT_GT(issues, 0);
    const ToolRun again = Run({"market", folder_.Path(), "3", "20"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(Contains(again.err, "hold a market already (" + std::to_string(issues) +
                                        " issues); nothing was changed"))
        << again.err;
    EXPECT_TRUE(Contains(again.err, "--replace")) << again.err;
    EXPECT_FALSE(Contains(again.err, "UNIQUE")) << again.err;
    EXPECT_FALSE(Contains(again.err, "duplicate")) << again.err;
    EXPECT_EQ(MarketRows(), rows);
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
    EXPECT_EQ(Snapshot(folder_.Path()), before);
}

}  // namespace install_edges_cases
