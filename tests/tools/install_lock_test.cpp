// ctest-labels: tools edges
// One command at a time per folder, and none beside the program: a kabuto-install command holds
// the folder's lock, the one the program holds while it runs, from its start to its end, its
// undo included. A command that finds it held is refused at once with exit status 2, saying
// who holds it, and changes nothing; the program's start on a folder that a command is
// changing, or where a killed one left its journal, ends saying so.
#include <unistd.h>

#include <csignal>

#include "app/main_sequence.h"
#include "foundation/startup.h"
#include "install_edges_fixture.h"
#include "support/scripted_sink.h"
#include "views/main_frame.h"

namespace install_edges_cases {
namespace {

class InstallLock : public InstallEdges {
  protected:
    // A start that would wait in the sign-in window ends the test with SIGALRM instead.
    void SetUp() override {
        InstallEdges::SetUp();
        alarm(300);
    }
    void TearDown() override {
        alarm(0);
        ReleaseInstanceLock();
        DestroyMainFrame();
        InstallEdges::TearDown();
    }
    std::string Folder() const { return folder_.Path(); }
    // An installation with a user and no market, which every command below may change.
    void Installation() {
        const ToolRun fresh = CreateFresh();
        ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
        ASSERT_EQ(Run({"user", Folder(), "keeper", "pw-keeper"}).exitCode, 0);
    }

    // A command, and the step where it is paused while it holds the folder.
    struct Command {
        const char* name;
        std::vector<std::string> args;
        const char* step;
    };
    std::vector<Command> Commands() const {
        return {
            {"demo --replace", {"demo", Folder(), "--replace"}, "set-aside"},
            {"market", {"market", Folder(), "3", "20"}, "set-aside"},
            {"user", {"user", Folder(), "second", "pw-second"}, "locked"},
        };
    }
    static ToolOptions PausedAt(const char* step) {
        ToolOptions options;
        options.pauseAt = step;
        return options;
    }
    // Whether run is the refusal of a command in folder whose lock holder holds.
    static void ExpectRefused(const ToolRun& run, const std::string& holder) {
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_TRUE(Contains(run.err, holder)) << run.err;
        EXPECT_TRUE(Contains(run.err, "; nothing was changed.")) << run.err;
        EXPECT_EQ(run.out, "");
    }
};
INSTANTIATE_TEST_SUITE_P(Sqlite, InstallLock, testing::Values(TestEngine::Sqlite));

// Each command paused while it holds the folder, each other command run meanwhile: the second
// is refused and changes nothing, and the first one's undo leaves the folder as it was.
TEST_P(InstallLock, ASecondCommandInAFolderIsRefusedAndChangesNothing) {
    Installation();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = Snapshot(Folder());
    for (const Command& first : Commands()) {
        for (const Command& second : Commands()) {
            SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
            PausedTool running;
            ASSERT_TRUE(running.Start(first.args, PausedAt(first.step)));
            const std::map<std::string, std::string> meanwhile = Snapshot(Folder());
            ExpectRefused(Run(second.args), "another kabuto-install command is working in " +
                                                Folder() + " (process ");
            EXPECT_EQ(Snapshot(Folder()), meanwhile);
            const ToolRun stopped = running.Signal(SIGINT);
            EXPECT_EQ(stopped.signal, SIGINT) << stopped.err;
            EXPECT_EQ(Snapshot(Folder()), before);
        }
    }
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
    EXPECT_EQ(MarketRows(), 0);
}

// The program holds its folder while it runs: no command replaces or changes what it works on.
TEST_P(InstallLock, NoCommandRunsInAFolderThatTheProgramHolds) {
    Installation();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = Snapshot(Folder());
    ASSERT_EQ(TakeInstanceLock(), InstanceLock::Taken);
    const std::map<std::string, std::string> held = Snapshot(Folder());
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        ExpectRefused(Run(command.args), "Kabuto is running in " + Folder() + " (process " +
                                             std::to_string(getpid()) + ")");
        EXPECT_EQ(Snapshot(Folder()), held);
    }
    ReleaseInstanceLock();
    EXPECT_EQ(Snapshot(Folder()), before);
    const ToolRun demo = Run({"demo", Folder(), "--replace"});
    EXPECT_EQ(demo.exitCode, 0) << demo.err;
}

// The program's start on a folder that a command is changing ends, saying so, and leaves the
// command's lock and work alone.
TEST_P(InstallLock, TheProgramDoesNotStartWhileACommandChangesItsFolder) {
    Installation();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = Snapshot(Folder());
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        PausedTool running;
        ASSERT_TRUE(running.Start(command.args, PausedAt(command.step)));
        const std::map<std::string, std::string> meanwhile = Snapshot(Folder());
        {
            ScriptedSink sink;
            sink.Expect(MsgKind::Warn, InstallCommandRunsMessage());
            EXPECT_FALSE(Main());
            EXPECT_TRUE(sink.AllShown());
        }
        EXPECT_FALSE(MainFrameExists());
        EXPECT_EQ(Snapshot(Folder()), meanwhile);
        EXPECT_EQ(running.Signal(SIGINT).signal, SIGINT);
        EXPECT_EQ(Snapshot(Folder()), before);
    }
}

// A command killed before it finished leaves its journal: the program does not start on what
// it half changed, and says that the next command puts it back; after that command it starts.
TEST_P(InstallLock, TheProgramDoesNotStartWhereAKilledCommandLeftItsJournal) {
    Installation();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = Snapshot(Folder());
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* step;
        bool journal;  // it had noted a change
    } kills[] = {
        {"demo --replace, its catalogs set aside",
         {"demo", Folder(), "--replace"},
         "set-aside",
         true},
        {"demo --replace, its market being filled",
         {"demo", Folder(), "--replace"},
         "filling",
         true},
        {"market, being filled", {"market", Folder(), "40", "400"}, "filling", true},
        {"user, before it changed anything", {"user", Folder(), "second", "pw"}, "locked", false},
    };
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.what);
        EXPECT_EQ(RunStopped(kill.args, kill.step, SIGKILL).signal, SIGKILL);
        if (kill.journal) {
            const std::map<std::string, std::string> left = Snapshot(Folder());
            {
                ScriptedSink sink;
                sink.Expect(MsgKind::Warn, InstallCommandStoppedMessage());
                EXPECT_FALSE(Main());
                EXPECT_TRUE(sink.AllShown());
            }
            EXPECT_FALSE(MainFrameExists());
            std::map<std::string, std::string> after = Snapshot(Folder());
            // The killed command's lock is taken over and let go of; all else stays.
            std::map<std::string, std::string> leftButLock = left;
            leftButLock.erase(kInstanceLockFileName);
            EXPECT_EQ(after, leftButLock);
            const ToolRun next = Run({"user", Folder(), "keeper", "pw"});
            EXPECT_EQ(next.exitCode, 1) << next.err;
            EXPECT_TRUE(Contains(next.err, "was ended before it finished")) << next.err;
        }
        // What is left is a lock that no one holds: the program takes it over.
        EXPECT_EQ(TakeInstanceLock(), InstanceLock::Taken);
        ReleaseInstanceLock();
        EXPECT_EQ(Snapshot(Folder()), before);
    }
}

}  // namespace
}  // namespace install_edges_cases
