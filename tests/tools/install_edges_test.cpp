// ctest-labels: tools edges
// The cases of install_edges_cases.h on SQLite, and what only SQLite's files show: a demo, a
// create or a market that fails partway (the disk fills up, a file it cannot write) leaves the
// folder as it was, byte for byte, the installation it was to replace included; and a command
// run without a runtime folder prints only its own lines.
#include <unistd.h>

#include <QDir>

#include "install_edges_cases.h"

namespace install_edges_cases {

INSTANTIATE_TEST_SUITE_P(Sqlite, InstallEdges, testing::Values(TestEngine::Sqlite));

using FailedInstall = InstallEdges;
INSTANTIATE_TEST_SUITE_P(Sqlite, FailedInstall, testing::Values(TestEngine::Sqlite));

TEST_P(FailedInstall, ACommandThatFailsPartwayLeavesTheFolderAsItWas) {
    InstallInUse();
    ASSERT_FALSE(HasFatalFailure());
    const std::string inUse = folder_.Path();
    const std::string fresh = folder_.File("fresh/");
    const std::string absent = folder_.File("absent/prog/");
    const std::string empty = folder_.File("empty/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(fresh)));
    ASSERT_EQ(Run({"create", fresh}).exitCode, 0);
    ASSERT_EQ(Run({"user", fresh, "keeper", "pw"}).exitCode, 0);
    // A folder with the user's own settings, and an analysis file the demo cannot write: the
    // demo fails at its very end.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(empty)));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(empty + kSetteiFileName, "the user's own", error)) << error;
    ASSERT_EQ(symlink("missing/ATec.dat", (empty + kATecFileName).c_str()), 0);

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string folder;
        std::optional<size_t> fileSizeLimit;
        const char* told;  // the reason the tool gives
        // How it ends: undone, or nothing changed when the failure came before any change (the
        // journal of what it changes cannot be written) or took back all it had done.
        const char* end;
    } cases[] = {
        {"a demo into a new folder, the disk filling up",
         {"demo", absent},
         absent,
         512 * 1024,
         kErrDiskFull,
         "was undone"},
        {"a demo replacing an installation, the disk filling up",
         {"demo", inUse, "--replace"},
         inUse,
         512 * 1024,
         kErrDiskFull,
         "was undone"},
        {"a demo whose analysis file cannot be written",
         {"demo", empty},
         empty,
         std::nullopt,
         kErrPathNotFound,
         "was undone"},
        {"a create replacing an installation, no room at all",
         {"create", inUse, "--replace"},
         inUse,
         0,
         kErrDiskFull,
         "nothing was changed"},
        {"a market, the disk filling up",
         {"market", fresh, "40", "400"},
         fresh,
         256 * 1024,
         kErrDiskFull,
         "nothing was changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = Snapshot(c.folder);
        ToolOptions options;
        options.fileSizeLimit = c.fileSizeLimit;
        const ToolRun run = Run(c.args, options);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(Contains(run.err, c.told)) << run.err;
        EXPECT_TRUE(Contains(run.err, c.end)) << run.err;
        EXPECT_EQ(Snapshot(c.folder), before);
        EXPECT_EQ(QDir(QString::fromStdString(folder_.File("absent"))).exists(), false);
    }
    // What was there works as before: its users sign in, a market goes into the fresh one.
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
    const ToolRun market = Run({"market", fresh, "3", "20"});
    EXPECT_EQ(market.exitCode, 0) << market.err;
    // With room, the demo replaces the installation.
    const ToolRun demo = Run({"demo", inUse, "--replace"});
    EXPECT_EQ(demo.exitCode, 0) << demo.err;
    EXPECT_EQ(Users(), (UserRows{{"demo", "kabuto"}}));
}

// Run as a root shell or a service runs it, without a runtime folder: each command prints its
// own lines only, and leaves nothing in the temporary folder.
TEST_P(InstallEdges, ACommandPrintsOnlyItsOwnLines) {
    const std::string temp = folder_.File("tmp/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp)));
    ToolOptions options;
    options.withoutRuntimeFolder = true;
    options.tempFolder = temp;
    const std::vector<std::string> commands[] = {
        {"create", folder_.Path()},
        {"user", folder_.Path(), "alice", "pw"},
        {"market", folder_.Path(), "3", "20"},
        {"demo", folder_.File("demo/")},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const ToolRun run = Run(command, options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out, "");
        EXPECT_TRUE(QDir(QString::fromStdString(temp)).isEmpty());
    }
}

}  // namespace install_edges_cases
