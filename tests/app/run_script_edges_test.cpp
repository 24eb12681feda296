// ctest-labels: app edges
// scripts/run without a display starts a virtual screen's server and runs the program on the
// display number the server reports, naming it; a server that stays up without reporting one
// ends the script with "the virtual screen did not start", nothing started, the server
// stopped. The script runs against a build folder of stand-ins: a program that notes the
// display it was given, and a server on PATH that reports a number or never does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>

#include "platform/atomic_file.h"
#include "support/byte_process.h"
#include "support/checkout_paths.h"

namespace {

std::string Text(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// Whether the process of the number in the file has ended (a zombie has).
bool Ended(const std::string& pidFile) {
    const std::string pid = Text(pidFile);
    if (pid.empty()) return false;
    for (int wait = 0; wait < 100; ++wait) {
        const std::string stat = Text("/proc/" + std::to_string(std::stoi(pid)) + "/stat");
        const size_t close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z"))
            return true;
        QTest::qWait(50);
    }
    return false;
}

TEST(RunScript, TheVirtualScreenIsTheOneTheServerReportsOrNone) {
    const struct {
        const char* what;
        const char* server;  // the stand-in's lines after it notes its number
        bool starts;
    } cases[] = {
        {"a server that reports display 7", "echo 7 >&3\nexec sleep 600\n", true},
        {"a server that stays up without reporting", "exec sleep 600\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/";
        ASSERT_EQ(mkdir((root + "bin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "build").c_str(), 0755), 0);
        ASSERT_TRUE(
            WriteStandIn(root + "bin/Xvfb", "echo $$ > \"" + root + "server.pid\"\n" + c.server));
        ASSERT_TRUE(WriteStandIn(root + "bin/cmake", "exit 0\n"));
        std::ofstream(root + "build/build.ninja");
        ASSERT_TRUE(
            WriteStandIn(root + "build/kabuto", "echo \"$DISPLAY\" > \"" + root + "ran\"\n"));
        const char* path = std::getenv("PATH");
        const ByteRun run = RunBytes({SourceDir() + "/scripts/run"},
                                     {{"PATH", root + "bin:" + (path ? path : "/usr/bin:/bin")},
                                      {"KABUTO_BUILD_DIR", root + "build"},
                                      {"DISPLAY", ""},
                                      {"WAYLAND_DISPLAY", ""}},
                                     120);
        if (c.starts) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.err.find("virtual screen :7 "), std::string::npos) << run.err;
            EXPECT_EQ(Text(root + "ran"), ":7\n");
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find("scripts/run: the virtual screen did not start"),
                      std::string::npos)
                << run.err;
            EXPECT_FALSE(FileExists(root + "ran")) << "the program was started";
        }
        EXPECT_TRUE(Ended(root + "server.pid")) << "the server was left running";
    }
}

}  // namespace
