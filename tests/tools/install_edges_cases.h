#pragma once
// kabuto-install meeting what is there, on SQLite (install_edges_test) and on the throwaway
// PostgreSQL server (install_edges_pg_test): a user ID or a market that exists already is
// refused in the tool's own words, and a command that fails partway leaves the folder and the
// server as they were before it.
#include <filesystem>
#include <map>
#include <string>

#include "foundation/settings.h"
#include "install_tool_fixture.h"
#include "platform/file_errors.h"
#include "screening/atec_file.h"

namespace install_edges_cases {

class InstallEdges : public InstallTool {
  protected:
    // Every file, link and folder under folder, hidden ones included: a file by its bytes, a
    // link by its target.
    static std::map<std::string, std::string> Snapshot(const std::string& folder) {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> found;
        std::error_code failed;
        if (!fs::exists(folder, failed)) return found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(entry.path(), folder).string();
            if (entry.is_symlink()) {
                found[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_directory()) {
                found[name] = "(folder)";
            } else {
                std::string bytes;
                ReadWholeFile(entry.path().string(), bytes);
                found[name] = bytes;
            }
        }
        return found;
    }
    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // The rows of the tables a market fills, and the issues among them, in the catalogs that
    // the folder's settei2.ini names.
    static int64_t MarketRows(int64_t* issues = nullptr) {
        int64_t issueRows = 0;
        int64_t rows = 0;
        std::string error;
        EXPECT_TRUE(CountMarketRows(GetSettei2(), issueRows, rows, error)) << error;
        ResetDatabase();
        if (issues) *issues = issueRows;
        return rows;
    }
    // An installation in use: a user and a small market.
    void InstallInUse() {
        const ToolRun fresh = CreateFresh();
        ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
        ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
        const ToolRun market = Run({"market", folder_.Path(), "3", "20"});
        ASSERT_EQ(market.exitCode, 0) << market.err;
    }
};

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
