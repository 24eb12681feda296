// ctest-labels: tools pg edges
// An administrator watches a server's log for ERROR and FATAL lines: the tool's ordinary
// commands on a fresh server (a create of catalogs not made yet, a user, a market and a
// replacement with nobody connected) connect to no database that is not there and send no
// statement that fails, so they leave none.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "install_edges_fixture.h"
#include "support/halted_server.h"

namespace install_edges_cases {
namespace {

// A throwaway server of the test's own, started by scripts/pg: no catalog was ever made there.
// The fixtures read the KABUTO_PG_* variables, which name it for as long as it runs. Of its log,
// only what came after the server was up is judged: what this test's commands made it write.
class FreshServer : public InstallEdges {
  protected:
    void SetUp() override {
        for (const char* field : kFields) kept_.emplace_back(field, Env(field));
        server_ = std::make_unique<OwnTestServer>();
        if (server_->NoPostgres()) GTEST_SKIP() << server_->Output();
        ASSERT_TRUE(server_->Started()) << server_->Output();
        for (const auto& [field, value] : server_->Variables())
            setenv(field.c_str(), value.c_str(), 1);
        std::string log;
        ASSERT_TRUE(ReadWholeFile(LogPath(), log));
        logUpTo_ = log.size();
        InstallEdges::SetUp();
    }
    void TearDown() override {
        InstallEdges::TearDown();
        server_.reset();
        for (const auto& [field, value] : kept_) {
            if (value.empty()) {
                unsetenv(field);
            } else {
                setenv(field, value.c_str(), 1);
            }
        }
    }
    // The lines the server logged since it was up that say something failed.
    std::string FailureLines() const {
        std::string log;
        EXPECT_TRUE(ReadWholeFile(LogPath(), log));
        std::istringstream lines(log.substr(std::min(logUpTo_, log.size())));
        std::string failures;
        for (std::string line; std::getline(lines, line);)
            for (const char* level : {"ERROR:", "FATAL:", "PANIC:"})
                if (Contains(line, level)) failures += line + "\n";
        return failures;
    }

  private:
    std::string LogPath() const { return server_->Folder() + "/server.log"; }
    static constexpr const char* kFields[] = {"KABUTO_PG_DIR", "KABUTO_PG_HOST", "KABUTO_PG_PORT",
                                              "KABUTO_PG_USER", "KABUTO_PG_PASSWORD"};
    std::vector<std::pair<const char*, std::string>> kept_;
    std::unique_ptr<OwnTestServer> server_;
    size_t logUpTo_ = 0;
};
INSTANTIATE_TEST_SUITE_P(Postgres, FreshServer, testing::Values(TestEngine::Postgres));

TEST_P(FreshServer, OrdinaryCommandsLeaveNoFailureInTheServersLog) {
    const ToolRun create = Run(CreateArgs(), CreateInput());
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(FailureLines(), "") << "after the create";
    const ToolRun user = Run({"user", folder_.Path(), "carol", "pw-carol"});
    ASSERT_EQ(user.exitCode, 0) << user.err;
    const ToolRun market = Run({"market", folder_.Path(), "3", "20"});
    ASSERT_EQ(market.exitCode, 0) << market.err;
    EXPECT_EQ(FailureLines(), "") << "after the user and the market";
    std::vector<std::string> replacing = CreateArgs();
    replacing.push_back("--replace");
    const ToolRun replace = Run(replacing, CreateInput());
    ASSERT_EQ(replace.exitCode, 0) << replace.err;
    EXPECT_EQ(FailureLines(), "") << "after the replacement";
}

}  // namespace
}  // namespace install_edges_cases
