// ctest-labels: app edges
// What the start finds where its lock goes. Only a lock that a running copy holds ends the
// start without a word. A dead copy's lock is taken over, even one left read-only or without
// a name; anything else there is told, with why in the file error's words and what to do, and
// what the user put there is left as it is.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLockFile>
#include <QPushButton>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "app/main_sequence.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "support/dead_copy.h"
#include "support/modal.h"
#include "support/plain_user.h"
#include "support/read_only_folder.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "views/main_frame.h"

namespace {

// An hour ago: far longer than a starting copy takes to write its name into its lock.
void MakeOld(const std::string& path) {
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void WriteFile(const std::string& path, const std::string& bytes, unsigned mode) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, bytes, error)) << error;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// A lock file that a process keeps locked, as a running copy keeps its own.
class LockedByAnother {
  public:
    explicit LockedByAnother(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~LockedByAnother() {
        if (fd_ >= 0) close(fd_);
    }
    bool Locked() const { return locked_; }

  private:
    int fd_;
    bool locked_ = false;
};

struct Case {
    const char* what;
    // Makes what the start finds at the lock's path; gives what must stay alive meanwhile.
    std::function<std::shared_ptr<void>(const std::string& lock)> find;
    bool plainUser;  // root's power over files set aside, as any user starts the program
    InstanceLock result;
    const char* why;  // the start's message about the lock, why and what to do; none: nullptr
    const char* remedy;
    bool left;  // what was there is still there
};

class StartLockTest : public ::testing::Test {
  protected:
    void TearDown() override {
        ReleaseInstanceLock();
        DestroyMainFrame();
    }
    // The start in the program's folder, up to the sign-in window, which the user cancels.
    void Start(const Case& c) {
        ScriptedSink sink;
        if (c.why) sink.Expect(MsgKind::Warn, InstanceLockFailedMessage(c.why, c.remedy));
        if (c.result == InstanceLock::Taken) {
            AnswerNextModalNamed(QString::fromUtf8("FRM_Logon"), [](QWidget* modal) {
                modal->findChild<QPushButton*>("CMD_cancel")->click();
            });
            sink.Expect(MsgKind::Plain, kSignInNeededMessage);
        }
        EXPECT_FALSE(Main());
        EXPECT_TRUE(sink.AllShown());
        EXPECT_FALSE(MainFrameExists());
    }
    // Whether this process holds the lock now: its file names this process.
    static bool HeldHere(const std::string& lock) {
        qint64 pid = 0;
        QString host;
        QString program;
        QLockFile file(QString::fromStdString(lock));
        return file.getLockInfo(&pid, &host, &program) && pid == getpid();
    }
};

TEST_F(StartLockTest, OnlyARunningCopysLockEndsTheStartWithoutAWord) {
    const Case cases[] = {
        {"a folder of that name, with the user's files in it",
         [](const std::string& lock) {
             EXPECT_TRUE(QDir().mkpath(QString::fromStdString(lock)));
             WriteFile(lock + "/notes.txt", "the user's", 0644);
             return nullptr;
         },
         false, InstanceLock::Failed, kErrPathFileAccess, kLockNotAFileRemedy, true},
        {"a link of that name that leads nowhere",
         [](const std::string& lock) {
             EXPECT_EQ(symlink("nowhere", lock.c_str()), 0);
             return nullptr;
         },
         false, InstanceLock::Failed, kErrPathFileAccess, kLockNotAFileRemedy, true},
        {"a dead copy's lock, read-only",
         [](const std::string& lock) {
             LeaveStaleLock(lock);
             EXPECT_EQ(chmod(lock.c_str(), 0444), 0);
             return nullptr;
         },
         true, InstanceLock::Taken, nullptr, nullptr, false},
        {"a dead copy's lock without a name, left long ago",
         [](const std::string& lock) {
             WriteFile(lock, "", 0644);
             MakeOld(lock);
             return nullptr;
         },
         false, InstanceLock::Taken, nullptr, nullptr, false},
        {"a lock this user may not read",
         [](const std::string& lock) {
             LeaveStaleLock(lock);
             EXPECT_EQ(chmod(lock.c_str(), 0200), 0);
             return nullptr;
         },
         true, InstanceLock::Failed, kErrPermissionDenied, kLockUnreadableRemedy, true},
        {"a running copy's lock",
         [](const std::string& lock) -> std::shared_ptr<void> {
             auto other = std::make_shared<QLockFile>(QString::fromStdString(lock));
             EXPECT_TRUE(other->tryLock(0));
             return other;
         },
         false, InstanceLock::HeldElsewhere, nullptr, nullptr, true},
        {"a running copy's lock, kept locked before its name is written",
         [](const std::string& lock) -> std::shared_ptr<void> {
             WriteFile(lock, "", 0644);
             MakeOld(lock);
             auto other = std::make_shared<LockedByAnother>(lock);
             EXPECT_TRUE(other->Locked());
             return other;
         },
         false, InstanceLock::HeldElsewhere, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAppFolder folder;
        const std::string lock = folder.File(kInstanceLockFileName);
        const std::shared_ptr<void> alive = c.find(lock);
        ASSERT_FALSE(HasFatalFailure());
        struct stat before {};
        ASSERT_EQ(lstat(lock.c_str(), &before), 0);
        {
            auto plain = c.plainUser ? std::make_unique<PlainUser>() : nullptr;
            if (plain && !plain->Active()) {
                std::printf("skipped: %s (root's power cannot be set aside here)\n", c.what);
                continue;
            }
            Start(c);
            ReleaseInstanceLock();
            EXPECT_EQ(TakeInstanceLock(), c.result);
            if (c.result == InstanceLock::Taken) {
                EXPECT_TRUE(HeldHere(lock));
            }
            ReleaseInstanceLock();
        }
        struct stat after {};
        const bool there = lstat(lock.c_str(), &after) == 0 && after.st_ino == before.st_ino;
        EXPECT_EQ(there, c.left) << "what the user put there is left; a dead copy's lock is not";
        chmod(lock.c_str(), 0644);
    }
}

// A dead copy's read-only lock in a folder that refuses writes cannot be taken over: the start
// says why and what to do, and the lock stays.
TEST_F(StartLockTest, ADeadCopysLockInAReadOnlyFolderIsToldWithTheFoldersReason) {
    TempAppFolder folder;
    const std::string home = folder.Path();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home + "sealed")));
    SetAppPath(home + "sealed/");
    const std::string lock = AppPath() + kInstanceLockFileName;
    LeaveStaleLock(lock);
    ASSERT_EQ(chmod(lock.c_str(), 0444), 0);
    ReadOnlyFolder sealed(home + "sealed");
    if (!sealed.Active()) GTEST_SKIP() << "no private mount namespace here";
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, InstanceLockFailedMessage(kErrPermissionDenied));
    EXPECT_FALSE(Main());
    EXPECT_TRUE(sink.AllShown());
    EXPECT_TRUE(FileExists(lock));
    SetAppPath(home);
}

}  // namespace
