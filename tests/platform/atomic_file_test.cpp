// ctest-labels: util
// Rewrites under faults: the bits of the file replaced, stores kept behind symbolic links
// and the temporary files of a writer that was killed.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_errors.h"
#include "support/file_facts.h"

namespace {

// Each test gets a fresh temporary folder, removed with the fixture; File builds paths inside it,
// Write rewrites a file through the code under test, and Names shows what is left, so a test can
// check that no temporary remains.
class AtomicFileTest : public ::testing::Test {
  protected:
    std::string File(const std::string& name) const {
        return dir_.path().toStdString() + "/" + name;
    }
    // An ASSERT in a helper returns only from the helper, so a failed write is reported with its
    // path and error text, and the calling test goes on.
    void Write(const std::string& path, const std::string& bytes, unsigned mode = 0644) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, bytes, error, mode)) << path << ": " << error;
    }
    // The names in a folder, sorted.
    std::vector<std::string> Names(const std::string& folder) const {
        QDir dir(QString::fromStdString(folder));
        std::vector<std::string> names;
        for (const QString& name : dir.entryList(
                 QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            names.push_back(name.toStdString());
        return names;
    }

    QTemporaryDir dir_;
};

TEST_F(AtomicFileTest, ARewriteKeepsTheBitsOfTheFileItReplaces) {
    struct Case {
        const char* what;
        // Each case writes its own file so that the bits of one case cannot carry into the next.
        std::optional<unsigned> before;  // the file's bits before the write; none: no file
        unsigned asked;                  // the writer's mode
        unsigned after;
    };
    const Case cases[] = {
        {"a new file gets the writer's mode", std::nullopt, 0644, 0644},
        {"a new credential file is its owner's", std::nullopt, 0600, 0600},
        {"a file the user closed stays closed", 0640, 0644, 0640},
        {"a file the user shared stays shared", 0664, 0644, 0664},
        {"a credential file never keeps group or other access", 0644, 0600, 0600},
        // A file without any write bit (0444, or 0400 for a credential file the owner
        // narrowed) is not replaced at all: protected_files_test.
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("store" + std::to_string(index++) + ".ini");
        // The old file is made with the default mode and then chmod sets the exact bits, so the
        // rewrite can learn them only from the file on disk.
        if (c.before) {
            Write(path, "old");
            ASSERT_EQ(chmod(path.c_str(), *c.before), 0);
        }
        // For "a file the user closed", the file has 0640 and the writer asks for 0644, and the
        // result is 0640. For a credential file, the file has 0644 and the writer asks for 0600,
        // and the result is 0600.
        Write(path, "new", c.asked);
        EXPECT_EQ(BytesOf(path), "new");
        EXPECT_EQ(ModeOf(path), c.after);
    }
    // There are five cases and so five files; a temporary left behind by any rewrite would raise
    // the count.
    EXPECT_EQ(Names(dir_.path().toStdString()).size(), std::size(cases)) << "no temporary left";
}

TEST_F(AtomicFileTest, AStoreThatIsASymbolicLinkIsWrittenThroughToItsTarget) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(File("elsewhere"))));
    struct Case {
        const char* what;
        // The first pair is the store the program writes; each later pair continues the chain from
        // the previous target.
        std::vector<std::pair<std::string, std::string>> links;  // (link, what it points at)
        const char* target;                                      // relative to the test folder
        bool targetExists;
    };
    const Case cases[] = {
        {"a relative link", {{"memo.ini", "elsewhere/memo.txt"}}, "elsewhere/memo.txt", true},
        {"an absolute link",
         {{"kanmon.ini", File("elsewhere/kanmon.txt")}},
         "elsewhere/kanmon.txt",
         true},
        {"a chain of links",
         {{"shasen.ini", "elsewhere/hop"}, {"elsewhere/hop", "shasen.txt"}},
         "elsewhere/shasen.txt",
         true},
        {"a link whose target is still to be made",
         {{"chuumoku.ini", "elsewhere/new.txt"}},
         "elsewhere/new.txt",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = File(c.target);
        // An existing target is set to 0640 so that the check can tell the target's bits were
        // kept. A target still to be made gets the 0644 that Write asks for.
        if (c.targetExists) {
            Write(target, "old");
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        }
        for (const auto& [link, pointsAt] : c.links)
            ASSERT_EQ(symlink(pointsAt.c_str(), File(link).c_str()), 0) << link;
        const std::string store = File(c.links.front().first);

        Write(store, "new");
        // Each link is still a link afterwards: the rename landed on the target rather than
        // putting a regular file in place of the link.
        for (const auto& link : c.links) EXPECT_TRUE(IsLink(File(link.first))) << link.first;
        EXPECT_EQ(BytesOf(target), "new");
        EXPECT_EQ(ModeOf(target), c.targetExists ? 0640u : 0644u);
    }
    // The temporaries were made beside the targets and are gone with the renames.
    for (const std::string& name : Names(File("elsewhere")))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(AtomicFileTest, ALinkThatLeadsInACircleFailsAndWritesNothing) {
    // Each link points at the other, so resolving never ends; the write must fail with an error
    // text and leave just these two entries.
    ASSERT_EQ(symlink("b.ini", File("a.ini").c_str()), 0);
    ASSERT_EQ(symlink("a.ini", File("b.ini").c_str()), 0);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(File("a.ini"), "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Names(dir_.path().toStdString()), (std::vector<std::string>{"a.ini", "b.ini"}));
}

TEST_F(AtomicFileTest, AWriteThatFailsMidwayLeavesTheOldFileWholeAndNoTemporary) {
    Write(File("PF.txt"), "old bytes\r\n");
    InjectAtomicWriteFault(4, ENOSPC);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(File("PF.txt"), "new bytes, longer than four\r\n", error));
    // ENOSPC must come back as kErrDiskFull, and the old bytes, CRLF included, must stay whole
    // with no temporary beside them.
    EXPECT_EQ(error, kErrDiskFull);
    EXPECT_EQ(BytesOf(File("PF.txt")), "old bytes\r\n");
    EXPECT_EQ(Names(dir_.path().toStdString()), std::vector<std::string>{"PF.txt"});
    // Once the fault is cleared, the next rewrite of the same name succeeds, so the failure left
    // nothing in its way.
    ClearAtomicWriteFault();
    Write(File("PF.txt"), "new");
    EXPECT_EQ(BytesOf(File("PF.txt")), "new");
}

// A file rewritten at every step of a job is in place at once and synced later; the later
// sync waits on nothing the user has put in its place meanwhile.
TEST_F(AtomicFileTest, AWriteLeftUnsyncedIsInPlaceAtOnceAndSyncedLater) {
    std::string error;
    // With FileSync::Later the rename happens at once, and syncing is a separate SyncWrittenFile
    // call.
    ASSERT_TRUE(WriteFileAtomically(File("chuumoku.ini"), "1301011\t7\r\n", error, kNewFileMode,
                                    FileSync::Later))
        << error;
    EXPECT_EQ(BytesOf(File("chuumoku.ini")), "1301011\t7\r\n");
    EXPECT_EQ(Names(dir_.path().toStdString()), std::vector<std::string>{"chuumoku.ini"});
    EXPECT_TRUE(SyncWrittenFile(File("chuumoku.ini"), error)) << error;

    ASSERT_EQ(unlink(File("chuumoku.ini").c_str()), 0);
    // A FIFO put in the file's place makes the later sync fail instead of blocking on it; a hang
    // here would mean the sync waited on it.
    ASSERT_EQ(mkfifo(File("chuumoku.ini").c_str(), 0644), 0);
    EXPECT_FALSE(SyncWrittenFile(File("chuumoku.ini"), error));
    EXPECT_FALSE(SyncWrittenFile(File("memo.ini"), error)) << "a file that is not there";
}

TEST_F(AtomicFileTest, TheTemporariesOfAKilledWriterGoAndNothingElse) {
    // The cleanup takes the folder path with its trailing slash.
    const std::string folder = dir_.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(File("home"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(File("x.tmpAbC123"))));
    struct Case {
        const char* name;  // relative to the test folder
        bool removed;
    };
    // As these cases show, a name is removed only when a non-empty name is followed by ".tmp" in
    // lowercase and then exactly six letters or digits.
    const Case cases[] = {
        {"memo.ini.tmpAbC123", true},
        {"Settei.ini.tmp000000", true},
        {"ATec.dat.tmpzzzzzz", true},
        {"memo.ini", false},
        {"memo.ini.tmp", false},
        {"memo.ini.tmpAbC12", false},
        {"memo.ini.tmpAbC1234", false},
        {"memo.ini.tmpAb-123", false},
        {".tmpAbC123", false},
        {"memo.ini.TMPAbC123", false},
        // Beside the target of the program folder's link only that target's own go.
        {"home/watch.txt.tmpQwE456", true},
        {"home/watch.txt", false},
        {"home/notes.txt.tmpQwE456", false},
    };
    for (const Case& c : cases) Write(File(c.name), "x");
    // Through this link the cleanup also looks in home, where only watch.txt's own temporaries go.
    ASSERT_EQ(symlink("home/watch.txt", File("chuumoku.ini").c_str()), 0);
    // A link to a folder takes nothing from inside that folder.
    ASSERT_EQ(symlink("home", File("linked_folder").c_str()), 0);

    // Four are removed: the three in the test folder and home/watch.txt.tmpQwE456.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder), 4);
    for (const Case& c : cases) EXPECT_EQ(FileExists(File(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(FileExists(File("x.tmpAbC123"))) << "a folder is left alone";
    EXPECT_TRUE(IsLink(File("chuumoku.ini")));
    // A second run finds nothing, and the count it returns is of removals only.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder), 0);
}

TEST_F(AtomicFileTest, TheTemporariesOfOneFileGoAndNothingElse) {
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"settei2.ini.tmpAbC123", true}, {"settei2.ini.tmp000000", true},
        {"settei2.ini", false},          {"Settei.ini.tmpAbC123", false},
        {"ettei2.ini.tmpAbC123", false}, {"settei2.ini.tmpAbC1234", false},
    };
    for (const auto& c : cases) Write(File(c.name), "x");
    // Only temporaries of exactly settei2.ini go. A different case (Settei.ini) or a suffix of the
    // name (ettei2.ini) does not match, and neither does a seven-character tail.
    EXPECT_EQ(RemoveStaleTemporariesOf(File("settei2.ini")), 2);
    for (const auto& c : cases) EXPECT_EQ(FileExists(File(c.name)), !c.removed) << c.name;
}

}  // namespace
