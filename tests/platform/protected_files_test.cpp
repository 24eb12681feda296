// ctest-labels: util edges
// A file the user protected is never replaced: every road to a file (the whole write, and the
// temporary file that a download fills as the bytes arrive) refuses a file without a write
// bit, even to root, and one this user may not write, in the permission error's words naming
// the file; the file keeps its bytes and its bits, and no temporary file stays. A file that
// may be written is replaced as before, through a link too. Anything but a regular file in a
// file's place (a FIFO, a socket, a device, or a link to one) is the user's: refused in the
// invalid path's words, and left as it is. A file replaced keeps its owner and group when
// root writes it, so that its user's next write goes through; a new file in another user's
// folder is that user's, and its bits are 0666 less the umask.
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
#include "support/acting_user.h"
#include "support/file_facts.h"
#include "support/plain_user.h"

namespace {

constexpr const char* kBefore = "the user's own bytes\r\n";
constexpr const char* kNew = "the program's new bytes\r\n";
// The owner of no file of the test: "nobody" on Debian.
constexpr uid_t kOtherUser = kOtherUid;

// The words of a refusal of the file at path.
std::string Refusal(const char* words, const std::string& path) {
    return std::string(words) + "「" + path + "」";
}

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
            EXPECT_EQ(error, p.replaced ? "" : Refusal(kErrPermissionDenied, path));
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
    EXPECT_EQ(error, Refusal(kErrPermissionDenied, path));
    EXPECT_EQ(BytesOf(path), kBefore);
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_FALSE(FileExists(temp));
}

// What the user may put in a file's place besides a file. Made at path; false when this
// system cannot make it.
struct Thing {
    const char* what;
    std::function<bool(const std::string& path)> make;
    mode_t type;  // what stands there afterwards (a link is followed)
};

const Thing kThings[] = {
    {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }, S_IFIFO},
    {"a socket", MakeSocket, S_IFSOCK},
    {"a device", MakeDevice, S_IFCHR},
    {"a link to a device",
     [](const std::string& path) {
         return MakeDevice(path + ".device") &&
                symlink((path + ".device").c_str(), path.c_str()) == 0;
     },
     S_IFCHR},
    {"a link to a FIFO",
     [](const std::string& path) {
         return mkfifo((path + ".fifo").c_str(), 0644) == 0 &&
                symlink((path + ".fifo").c_str(), path.c_str()) == 0;
     },
     S_IFIFO},
    {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }, S_IFDIR},
};

mode_t TypeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST_F(ProtectedFileTest, AnythingButAFileInAFilesPlaceIsRefusedAndLeftAsItIs) {
    int index = 0;
    for (const Road& road : kRoads) {
        for (const Thing& thing : kThings) {
            SCOPED_TRACE(std::string(road.name) + ", " + thing.what);
            const std::string path = Folder() + "t" + std::to_string(index++);
            if (!thing.make(path)) {
                std::printf("skipped: %s (cannot be made here)\n", thing.what);
                continue;
            }
            const std::vector<std::string> names = Names();
            std::string error;
            EXPECT_FALSE(road.write(path, error));
            EXPECT_EQ(error, Refusal(kErrPathFileAccess, path));
            EXPECT_EQ(TypeOf(path), thing.type) << "what stands there is left as it is";
            EXPECT_EQ(Names(), names) << "no temporary file stays";
            EXPECT_FALSE(RemoveFileUnlessProtected(path, error));
            EXPECT_EQ(TypeOf(path), thing.type);
        }
    }
}

// Root rewriting a user's file (a program run with sudo) leaves it the user's, with its bits,
// and the user's next write goes through.
TEST_F(ProtectedFileTest, RootsWriteLeavesTheFileItsUsersForTheirNextWrite) {
    ASSERT_TRUE(GiveToOtherUser(Folder()));
    int index = 0;
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        const std::string path = Folder() + "users" + std::to_string(index++) + ".txt";
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, kBefore, error, road.ownerOnly ? 0600 : 0644))
            << error;
        ASSERT_TRUE(GiveToOtherUser(path));
        ASSERT_EQ(chmod(path.c_str(), road.ownerOnly ? 0600 : 0640), 0);
        ASSERT_TRUE(road.write(path, error)) << error;
        EXPECT_EQ(OwnerOf(path), OtherUser());
        EXPECT_EQ(ModeOf(path), road.ownerOnly ? 0600u : 0640u);
        ASSERT_TRUE(WriteFileAtomically(path, kBefore, error)) << error;
        bool written = false;
        {
            const ActingUser user;
            written = road.write(path, error);
        }
        EXPECT_TRUE(written) << error;
        EXPECT_EQ(BytesOf(path), kNew);
        EXPECT_EQ(OwnerOf(path), OtherUser());
    }
}

// A new file is 0666 less the umask (0600 less it for credentials), and one that root makes
// in another user's folder is that user's; in root's own folder it stays root's.
TEST_F(ProtectedFileTest, ANewFileTakesTheUmaskAndTheOwnerOfItsFolder) {
    ASSERT_EQ(mkdir((Folder() + "users").c_str(), 0755), 0);
    ASSERT_TRUE(GiveToOtherUser(Folder() + "users"));
    const mode_t umaskBefore = umask(022);
    int index = 0;
    for (const mode_t mask : {077, 027, 002}) {
        for (const Road& road : kRoads) {
            for (const bool usersFolder : {true, false}) {
                SCOPED_TRACE(std::string(road.name) + ", umask " + std::to_string(mask) +
                             (usersFolder ? ", the user's folder" : ", root's folder"));
                const std::string path = Folder() + (usersFolder ? "users/" : "") + "new" +
                                         std::to_string(index++) + ".txt";
                umask(mask);
                std::string error;
                const bool written = road.write(path, error);
                umask(022);
                ASSERT_TRUE(written) << error;
                EXPECT_EQ(ModeOf(path), (road.ownerOnly ? 0600u : 0666u) & ~mask);
                EXPECT_EQ(OwnerOf(path), usersFolder ? OtherUser() : "0:0");
            }
        }
    }
    // A kept copy of a file that could not be read is a new file too.
    const std::string unread = Folder() + "users/PF.txt";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(unread, kBefore, error)) << error;
    const std::string kept = KeepUnderFreeName(unread, error);
    ASSERT_EQ(kept, "PF.txt.bak") << error;
    EXPECT_EQ(OwnerOf(Folder() + "users/" + kept), OtherUser());
    umask(umaskBefore);
}

}  // namespace
