// ctest-labels: tools edges
// The numbers on kabuto-install's command lines are read whole and within the ranges the usage
// names: any other is refused with the usage's exit status, naming the argument, before anything
// is made (no market, no folder, no connection to a server).
#include <QDir>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

class InstallNumbers : public InstallEdges {};
INSTANTIATE_TEST_SUITE_P(Sqlite, InstallNumbers, testing::Values(TestEngine::Sqlite));

TEST_P(InstallNumbers, ANumberNotReadWholeOrOutOfItsRangeIsRefusedByName) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    const std::string dir = folder_.Path();
    const std::string absent = folder_.File("absent/");
    const std::map<std::string, std::string> before = Snapshot(dir);
    const auto market = [&dir](std::vector<std::string> numbers) {
        numbers.insert(numbers.begin(), {"market", dir});
        return numbers;
    };
    const auto server = [&absent](const std::string& port) {
        return std::vector<std::string>{"create", absent, "--pg", "127.0.0.1", port, "u", "pw"};
    };
    const struct {
        std::vector<std::string> args;
        const char* named;  // the argument's name in the usage
        const char* given;
    } cases[] = {
        {market({"abc", "30"}), "ISSUES", "abc"},
        {market({"5x", "30"}), "ISSUES", "5x"},
        {market({"5", "30x"}), "DAYS", "30x"},
        {market({"5", "30", "seedx"}), "SEED", "seedx"},
        {market({"99999999999", "30"}), "ISSUES", "99999999999"},
        {market({"8601", "30"}), "ISSUES", "8601"},
        {market({"-1", "30"}), "ISSUES", "-1"},
        {market({"+5", "30"}), "ISSUES", "+5"},
        {market({" 5", "30"}), "ISSUES", " 5"},
        {market({"", "30"}), "ISSUES", ""},
        {market({"5", "0"}), "DAYS", "0"},
        {market({"5", "10001"}), "DAYS", "10001"},
        {market({"5", "30", "4294967296"}), "SEED", "4294967296"},
        {market({"5", "30", "-1"}), "SEED", "-1"},
        {server("5432x"), "PORT", "5432x"},
        {server("0"), "PORT", "0"},
        {server("65536"), "PORT", "65536"},
        {server(""), "PORT", ""},
    };
    for (const auto& c : cases) {
        const std::string given = std::string("\"") + c.given + "\"";
        SCOPED_TRACE(std::string(c.named) + " " + given);
        const ToolRun run = Run(c.args, std::string("pw\n"));
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_TRUE(Contains(run.err, std::string(c.named) + " must be a whole number")) << run.err;
        EXPECT_TRUE(Contains(run.err, given)) << run.err;
        EXPECT_TRUE(Contains(run.err, "usage:")) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Snapshot(dir), before);
        EXPECT_FALSE(QDir(QString::fromStdString(absent)).exists());
    }
    EXPECT_EQ(MarketRows(), 0);
    // The ends of the ranges are taken.
    const ToolRun smallest = Run(market({"0", "1", "4294967295"}));
    EXPECT_EQ(smallest.exitCode, 0) << smallest.err;
    EXPECT_GT(MarketRows(), 0);
}

}  // namespace
}  // namespace install_edges_cases
