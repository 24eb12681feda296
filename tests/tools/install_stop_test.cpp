// ctest-labels: tools edges
// kabuto-install ended on its way, on SQLite: Ctrl+C, a kill or its terminal closed undoes a
// command as a failure does; after a SIGKILL the next command of the tool in the folder puts
// back what the killed one set aside, says so, and only then does its own work; and killed
// commands leave no copies behind. The tool is stopped at steps it names for the tests.
#include <QDir>
#include <csignal>
#include <cstring>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

class StoppedInstall : public InstallEdges {
  protected:
    // The private folders the tool keeps in folder while a command runs.
    static int HiddenFolders(const std::string& folder) {
        int found = 0;
        for (const auto& [name, contents] : Snapshot(folder))
            if (name.rfind(".kabuto-install-", 0) == 0 && contents == "(folder)") ++found;
        return found;
    }
    static bool Empty(const std::string& folder) {
        return QDir(QString::fromStdString(folder))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // An installation in use in the test's folder, and one with a user and no market.
    void TwoInstallations() {
        InstallInUse();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Fresh())));
        ASSERT_EQ(Run({"create", Fresh()}).exitCode, 0);
        ASSERT_EQ(Run({"user", Fresh(), "keeper", "pw"}).exitCode, 0);
    }
    std::string InUse() const { return folder_.Path(); }
    std::string Fresh() const { return folder_.File("fresh/"); }
    std::string Absent() const { return folder_.File("absent/prog/"); }

    // A command, the folder it works in, the step where it is ended, and whether it has changed
    // anything there by then: stopped (after its own rollback) or killed.
    struct Stop {
        const char* what;
        std::vector<std::string> args;
        std::string folder;
        const char* step;
        bool stoppedChanged;
        bool killedChanged;
    };
    std::vector<Stop> Stops() const {
        const std::vector<std::string> demo = {"demo", InUse(), "--replace"};
        const std::vector<std::string> market = {"market", Fresh(), "40", "400"};
        return {
            {"demo --replace, its catalogs set aside", demo, InUse(), "set-aside", true, true},
            {"demo --replace, its new catalogs made", demo, InUse(), "catalogs-made", true, true},
            {"demo --replace, its market being filled", demo, InUse(), "filling", true, true},
            {"demo --replace, its analysis running", demo, InUse(), "analysing", true, true},
            {"create --replace, its new catalogs made",
             {"create", InUse(), "--replace"},
             InUse(),
             "catalogs-made",
             true,
             true},
            {"a demo into a new folder, its market being filled",
             {"demo", Absent()},
             Absent(),
             "filling",
             true,
             true},
            // The market's catalogs are copied, not changed; the filling is rolled back on a stop
            // and left half written by a kill.
            {"market, its catalogs copied", market, Fresh(), "set-aside", false, false},
            {"market, being filled", market, Fresh(), "filling", false, true},
            {"market, its analysis running",
             {"market", Fresh(), "3", "20"},
             Fresh(),
             "analysing",
             true,
             true},
        };
    }
    // What was there works as before: its users are kept, a market goes into the one without,
    // and with nothing in its way the demo replaces the one in use.
    void StillWorks() {
        EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
        const ToolRun market = Run({"market", Fresh(), "3", "20"});
        EXPECT_EQ(market.exitCode, 0) << market.err;
        const ToolRun demo = Run({"demo", InUse(), "--replace"});
        EXPECT_EQ(demo.exitCode, 0) << demo.err;
    }
};
INSTANTIATE_TEST_SUITE_P(Sqlite, StoppedInstall, testing::Values(TestEngine::Sqlite));

TEST_P(StoppedInstall, AStopSignalUndoesTheCommandAsAFailureDoes) {
    TwoInstallations();
    ASSERT_FALSE(HasFatalFailure());
    const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    size_t next = 0;
    for (const Stop& stop : Stops()) {
        const int signal = stopSignals[next++ % std::size(stopSignals)];
        SCOPED_TRACE(std::string(stop.what) + ", " + strsignal(signal));
        const std::map<std::string, std::string> before = Snapshot(stop.folder);
        const ToolRun run = RunStopped(stop.args, stop.step, signal);
        EXPECT_EQ(run.signal, signal) << "the tool ends by the signal it was sent";
        EXPECT_TRUE(Contains(run.err, stop.args[0] + " was stopped by SIG" + sigabbrev_np(signal)))
            << run.err;
        EXPECT_TRUE(
            Contains(run.err, stop.stoppedChanged ? ") and was undone" : "); nothing was changed"))
            << run.err;
        EXPECT_EQ(Snapshot(stop.folder), before);
        EXPECT_FALSE(QDir(QString::fromStdString(folder_.File("absent"))).exists());
    }
    StillWorks();
}

TEST_P(StoppedInstall, TheNextCommandPutsBackWhatAKilledOneSetAsideFirst) {
    TwoInstallations();
    ASSERT_FALSE(HasFatalFailure());
    for (const Stop& stop : Stops()) {
        SCOPED_TRACE(stop.what);
        const std::map<std::string, std::string> before = Snapshot(stop.folder);
        const ToolRun killed = RunStopped(stop.args, stop.step, SIGKILL);
        EXPECT_EQ(killed.signal, SIGKILL);
        const bool madeTheFolder = stop.folder == Absent();
        if (!madeTheFolder) {
            EXPECT_EQ(HiddenFolders(stop.folder), 1) << "what the killed command set aside";
        }
        // A command that changes nothing itself: a user who is there already.
        const ToolRun next = Run({"user", stop.folder, "keeper", "pw"});
        EXPECT_EQ(next.exitCode, 1) << next.err;
        EXPECT_EQ(next.err.rfind(EndedNote(stop.args[0], stop.folder, stop.killedChanged), 0), 0)
            << "said first: " << next.err;
        EXPECT_TRUE(Contains(next.err, madeTheFolder ? kErrPathNotFound : "exists already"))
            << next.err;
        EXPECT_EQ(Snapshot(stop.folder), before);
        EXPECT_FALSE(QDir(QString::fromStdString(folder_.File("absent"))).exists());
    }
    StillWorks();
}

// The put-back itself ended by a kill, halfway, is finished by the command after it; Ctrl+C
// during a put-back does not stop it, only the command that was to follow.
TEST_P(StoppedInstall, APutBackThatAKillEndsIsFinishedByTheNextCommand) {
    InstallInUse();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = Snapshot(InUse());
    EXPECT_EQ(RunStopped({"demo", InUse(), "--replace"}, "filling", SIGKILL).signal, SIGKILL);
    const ToolRun halfway = RunStopped({"demo", InUse()}, "putting-back", SIGKILL);
    EXPECT_EQ(halfway.signal, SIGKILL);
    EXPECT_EQ(HiddenFolders(InUse()), 1);
    EXPECT_NE(Snapshot(InUse()), before);

    const ToolRun interrupted = RunStopped({"demo", InUse()}, "putting-back", SIGINT);
    EXPECT_EQ(interrupted.signal, SIGINT);
    EXPECT_TRUE(Contains(interrupted.err, EndedNote("demo", InUse()))) << interrupted.err;
    EXPECT_TRUE(
        Contains(interrupted.err, "demo was stopped by SIGINT (Ctrl+C); nothing was changed"))
        << interrupted.err;
    EXPECT_EQ(Snapshot(InUse()), before);
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
}

// A killed market leaves a copy of the catalogs in its folder and, run without a runtime
// folder, one of its own among the temporary files: the next command removes both, but never
// those of a command still running.
TEST_P(StoppedInstall, KilledCommandsLeaveNoCopiesBehind) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", InUse(), "keeper", "pw-keeper"}).exitCode, 0);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Fresh())));
    ASSERT_EQ(Run({"create", Fresh()}).exitCode, 0);
    ASSERT_EQ(Run({"user", Fresh(), "keeper", "pw"}).exitCode, 0);
    const std::string temp = folder_.File("tmp/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp)));
    ToolOptions options;
    options.withoutRuntimeFolder = true;
    options.tempFolder = temp;

    for (const char* step : {"filling", "analysing"}) {
        SCOPED_TRACE(step);
        const std::map<std::string, std::string> before = Snapshot(InUse());
        options.pauseAt = step;
        PausedTool market;
        ASSERT_TRUE(market.Start({"market", InUse(), "40", "400"}, options));
        EXPECT_EQ(HiddenFolders(InUse()), 1);
        EXPECT_FALSE(Empty(temp));
        // A command run meanwhile, in the same folder (which it is refused) or in another,
        // leaves the running one's folders alone.
        options.pauseAt.clear();
        for (const std::string& folder : {InUse(), Fresh()}) {
            const ToolRun meanwhile = Run({"user", folder, "keeper", "pw"}, options);
            EXPECT_EQ(meanwhile.exitCode, folder == InUse() ? 2 : 1) << meanwhile.err;
            EXPECT_FALSE(Contains(meanwhile.err, "was ended")) << meanwhile.err;
            EXPECT_EQ(HiddenFolders(InUse()), 1);
            EXPECT_FALSE(Empty(temp));
        }

        EXPECT_EQ(market.Signal(SIGKILL).signal, SIGKILL);
        EXPECT_EQ(HiddenFolders(InUse()), 1);
        EXPECT_FALSE(Empty(temp)) << "the killed command's runtime folder";
        const ToolRun next = Run({"user", InUse(), "keeper", "pw"}, options);
        EXPECT_EQ(next.exitCode, 1) << next.err;
        EXPECT_TRUE(Contains(next.err, EndedNote("market", InUse()))) << next.err;
        EXPECT_TRUE(Empty(temp));
        EXPECT_EQ(Snapshot(InUse()), before);
        EXPECT_EQ(MarketRows(), 0);
    }
    // Files in such a folder without a journal (an earlier version of the tool left there the
    // installation it was replacing) are not the tool's to remove: they are named and kept.
    const std::string unnoted = folder_.File(".kabuto-install-before/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(unnoted)));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(unnoted + kUserCatalog + ".sqlite3", "kept", error)) << error;
    const ToolRun told = Run({"user", InUse(), "keeper", "pw"});
    EXPECT_TRUE(Contains(told.err, unnoted + " holds what an earlier kabuto-install set aside"))
        << told.err;
    EXPECT_EQ(Snapshot(unnoted).size(), 1u);
}

}  // namespace
}  // namespace install_edges_cases
