// ctest-labels: util edges
// A file the user protected is never replaced: every road to a file (the whole write, and the
// temporary file that a download fills as the bytes arrive) refuses a file without a write
// bit, even to root, and one this user may not write, in the permission error's words; the
// file keeps its bytes and its bits, and no temporary file stays. A file that may be written
// is replaced as before, through a link too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "support/file_facts.h"
#include "support/plain_user.h"

namespace {

constexpr const char* kBefore = "the user's own bytes\r\n";
constexpr const char* kNew = "the program's new bytes\r\n";
// The owner of no file of the test: "nobody" on Debian.
constexpr uid_t kOtherUser = 65534;

class ProtectedFileTest : public ::testing::Test {
  protected:
    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    // Every name under the test folder, folders' contents included, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        const QDir root(dir_.path());
        for (const QString& sub : {QString(), QStringLiteral("elsewhere")}) {
            const QDir dir(root.filePath(sub));
            for (const QString& name : dir.entryList(
                     QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDir::Name))
                names.push_back((sub.isEmpty() ? "" : sub + "/").toStdString() +
                                name.toStdString());
        }
        return names;
    }

    QTemporaryDir dir_;
};

// The roads a file takes to the disk.
struct Road {
    const char* name;
    bool ownerOnly;  // the file holds credentials: a file replaced keeps no group or other bits
    // Writes kNew to path; false and error as the road reports them.
    std::function<bool(const std::string& path, std::string& error)> write;
};

bool Download(const std::string& path, std::string& error) {
    const std::string temp = MakeTemporaryBeside(path, error);
    if (temp.empty()) return false;
    // The body arrives into the temporary file, as the transfer writes it.
    FILE* body = std::fopen(temp.c_str(), "wb");
    if (!body) {
        error = "the temporary file cannot be written";
        unlink(temp.c_str());
        return false;
    }
    std::fputs(kNew, body);
    std::fclose(body);
    return CommitTemporary(temp, path, error);
}

const Road kRoads[] = {
    {"a file written whole", false,
     [](const std::string& path, std::string& error) {
         return WriteFileAtomically(path, kNew, error);
     }},
    {"a file of credentials", true,
     [](const std::string& path, std::string& error) {
         return WriteFileAtomically(path, kNew, error, 0600);
     }},
    {"a download", false, Download},
};

struct Protection {
    const char* what;
    unsigned mode;
    bool link;        // the path is a link to the file, which lies in another folder
    bool otherOwner;  // the file belongs to another user
    bool plainUser;   // root's power over files set aside for the write
    bool replaced;
};

TEST_F(ProtectedFileTest, AFileTheUserMayNotWriteIsNotReplaced) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("elsewhere"))));
    const Protection protections[] = {
        {"a read-only file", 0444, false, false, false, false},
        {"a credential file its owner made read-only", 0400, false, false, false, false},
        {"a file with write bits for others only", 0466, false, false, true, false},
        {"another user's file", 0644, false, true, true, false},
        {"a link to a read-only file", 0444, true, false, false, false},
        // What may be written is replaced as before.
        {"a file its owner may write", 0644, false, false, false, true},
        {"a credential file", 0600, false, false, false, true},
        {"another user's file that root may write", 0644, false, true, false, true},
        {"a link to a file that may be written", 0640, true, false, false, true},
    };
    int index = 0;
    for (const Road& road : kRoads) {
        for (const Protection& p : protections) {
            SCOPED_TRACE(std::string(road.name) + ", " + p.what);
            const std::string name = "file" + std::to_string(index++) + ".txt";
            const std::string path = Folder() + name;
            const std::string file = p.link ? Folder() + "elsewhere/" + name : path;
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(file, kBefore, error)) << error;
            if (p.link) {
                ASSERT_EQ(symlink(file.c_str(), path.c_str()), 0);
            }
            // Only root gives a file away.
            if (p.otherOwner && chown(file.c_str(), kOtherUser, kOtherUser) != 0) {
                std::printf("skipped: %s (a file cannot be given away here)\n", p.what);
                continue;
            }
            ASSERT_EQ(chmod(file.c_str(), p.mode), 0);
            const std::vector<std::string> names = Names();
            auto plain = p.plainUser ? std::make_unique<PlainUser>() : nullptr;
            if (plain && !plain->Active()) {
                std::printf("skipped: %s (root's power cannot be set aside here)\n", p.what);
                continue;
            }
            error.clear();
            const bool written = road.write(path, error);
            plain.reset();
            EXPECT_EQ(written, p.replaced) << error;
            EXPECT_EQ(error, p.replaced ? "" : kErrPermissionDenied);
            EXPECT_EQ(BytesOf(file), p.replaced ? kNew : kBefore);
            const bool narrowed = p.replaced && road.ownerOnly;
            EXPECT_EQ(ModeOf(file), narrowed ? p.mode & 0700 : p.mode) << "the file keeps its bits";
            EXPECT_EQ(IsLink(path), p.link);
            EXPECT_EQ(Names(), names) << "no temporary file stays";
        }
    }
}

// A file the user protects while a download fills its temporary file is not replaced when the
// download ends, and the temporary file goes.
TEST_F(ProtectedFileTest, AFileProtectedDuringADownloadIsNotReplaced) {
    const std::string path = Folder() + "20240105.zip";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, kBefore, error)) << error;
    const std::string temp = MakeTemporaryBeside(path, error);
    ASSERT_FALSE(temp.empty()) << error;
    FILE* body = std::fopen(temp.c_str(), "wb");
    ASSERT_NE(body, nullptr) << "the temporary file is its writer's to fill";
    std::fputs(kNew, body);
    std::fclose(body);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(CommitTemporary(temp, path, error));
    EXPECT_EQ(error, kErrPermissionDenied);
    EXPECT_EQ(BytesOf(path), kBefore);
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_FALSE(FileExists(temp));
}

}  // namespace
