// ctest-labels: app edges
// scripts/run and scripts/test run by root (`sudo ./scripts/run`) in a checkout another user
// owns leave what they make to that user, so that the user's own next runs build, link and
// start there as before, and nothing the program saved in build/program/ is lost. A build folder
// that still holds root's files (a run under sudo cut short) stops the user's run with a word on
// what to do. The scripts run in a copy of the checkout's scripts, against stand-ins of the
// build tools, the install tool and the program, which write where the real ones write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/atomic_file.h"
#include "support/acting_user.h"
#include "support/byte_process.h"
#include "support/checkout_paths.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

class ScriptsAsRoot : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, as sudo gives it";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
        const std::string base = dir_.path().toStdString() + "/";
        checkout_ = base + "checkout/";
        tools_ = base + "bin/";
        ASSERT_TRUE(fs::create_directories(checkout_ + "scripts"));
        ASSERT_TRUE(fs::create_directories(tools_));
        for (const char* script : {"run", "test", "build-owner"})
            fs::copy_file(SourceDir() + "/scripts/" + script, checkout_ + "scripts/" + script);
        for (const char* script : {"setup-deps", "check-layers", "check-format"})
            ASSERT_TRUE(WriteStandIn(checkout_ + "scripts/" + script, "exit 0\n"));
        // The build tools write where ninja and ctest write: a log they append to, the build's
        // files, the program and the install tool. A write refused ends a stand-in, as it ends
        // the tool it stands for.
        const std::string cmake =
            "if [ \"$1\" = --build ]; then b=$2\n"
            "  echo built >> \"$b/.ninja_log\"\n"
            "  mkdir -p \"$b/objects\"; echo o > \"$b/objects/a.o\"\n"
            "  cp \"$0.kabuto\" \"$b/kabuto.new\"; mv \"$b/kabuto.new\" \"$b/kabuto\"\n"
            "  cp \"$0.kabuto-install\" \"$b/kabuto-install\"\n"
            "else b=$4; mkdir -p \"$b\"; echo c >> \"$b/CMakeCache.txt\"; : > \"$b/build.ninja\"\n"
            "fi\n";
        const std::string ctest =
            "mkdir -p \"$2/Testing/Temporary\"; echo t >> \"$2/Testing/Temporary/Last.log\"\n";
        // The install tool and the program give what they make to the owner of the folder they
        // write in, as the real ones do; the program appends to its lock file and to a store.
        const std::string install =
            "umask 077; echo conn > \"$2/settei2.ini\"; chown --reference=\"$2\" "
            "\"$2/settei2.ini\"\n";
        const std::string program =
            "d=$(dirname \"$0\"); umask 077\n"
            "for f in kabuto.lock memo.ini; do echo \"$(id -u)\" >> \"$d/$f\"; done\n"
            "chown --reference=\"$d\" \"$d/kabuto.lock\" \"$d/memo.ini\"\n";
        for (const auto& [name, body] :
             {std::pair{"cmake", cmake}, std::pair{"ctest", ctest},
              std::pair{"cmake.kabuto-install", install}, std::pair{"cmake.kabuto", program}})
            ASSERT_TRUE(WriteStandIn(tools_ + name, "set -e\n" + body));
        for (const auto& entry : fs::recursive_directory_iterator(base + "checkout"))
            ASSERT_TRUE(GiveToOtherUser(entry.path().string()));
        ASSERT_TRUE(GiveToOtherUser(base + "checkout"));
    }

    ByteRun Run(const char* script, bool asUser) {
        std::vector<std::string> argv{checkout_ + "scripts/" + script};
        if (asUser) argv = AsOtherUser(argv);
        const char* path = std::getenv("PATH");
        return RunBytes(argv,
                        {{"PATH", tools_ + ":" + (path ? path : "/usr/bin:/bin")},
                         {"DISPLAY", ":99"},
                         {"KABUTO_BUILD_DIR", ""},
                         {"KABUTO_SANITIZE_BUILD_DIR", ""}},
                        120);
    }

    QTemporaryDir dir_;
    std::string checkout_;
    std::string tools_;
};

TEST_F(ScriptsAsRoot, LeaveTheUsersCheckoutTheUsers) {
    for (const char* script : {"run", "test"}) {
        const ByteRun run = Run(script, false);
        ASSERT_EQ(run.exitCode, 0) << script << " as root: " << run.err;
    }
    EXPECT_EQ(RootsPathsUnder(checkout_), "") << "root's files are left in the user's checkout";

    for (const char* script : {"run", "test"}) {
        const ByteRun run = Run(script, true);
        EXPECT_EQ(run.exitCode, 0) << script << " as the user: " << run.err;
    }
    // The program ran as root, then as the user, and kept what it saved each time.
    EXPECT_EQ(Text(checkout_ + "build/program/memo.ini"), "0\n" + std::to_string(kOtherUid) + "\n");
    EXPECT_EQ(Text(checkout_ + "build/.ninja_log"), "built\nbuilt\nbuilt\nbuilt\n");
}

TEST_F(ScriptsAsRoot, RootsLeftoversStopTheUsersRunSayingWhatToDo) {
    ASSERT_EQ(Run("run", true).exitCode, 0);
    // A run under sudo cut short, or one of scripts that gave nothing back, left this.
    std::ofstream(checkout_ + "build/objects/b.o") << "o";
    for (const char* script : {"run", "test"}) {
        SCOPED_TRACE(script);
        const ByteRun run = Run(script, true);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("build holds files of root, left by a run under sudo"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("sudo chown -R nobody: build"), std::string::npos) << run.err;
    }
    // Root's next run gives them back, and the user's works again.
    ASSERT_EQ(Run("run", false).exitCode, 0);
    EXPECT_EQ(RootsPathsUnder(checkout_), "");
    EXPECT_EQ(Run("test", true).exitCode, 0);
}

}  // namespace
