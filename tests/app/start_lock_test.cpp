// ctest-labels: app edges
// What the start finds where its lock goes. Only a lock that a running copy holds ends the
// start without a word. A dead copy's lock is taken over, even one left read-only or without
// a name, or one naming a process number that a copy run from another folder has now;
// anything else there (a folder, a link, a FIFO, a socket) is told, with why in the file
// error's words and what to do, and what the user put there is left as it is. Starts at one
// moment over a dead copy's lock let one copy run, however their steps fall.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPushButton>
#include <QSysInfo>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// A process of this test's own program that runs on, as a copy run from another folder does,
// until the object ends.
class RunningNamesake {
  public:
    RunningNamesake() : pid_(fork()) {
        if (pid_ == 0) {
            for (;;) pause();
        }
    }
    ~RunningNamesake() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_;
};

// A socket bound at path, as a server of another program leaves one.
std::shared_ptr<void> BindSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_LT(path.size(), sizeof address.sun_path) << path;
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return std::shared_ptr<void>(nullptr, [fd](void*) { close(fd); });
}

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
    // A start that waits on what stands in the lock's place ends the test with SIGALRM
    // instead of hanging it.
    void SetUp() override { alarm(120); }
    void TearDown() override {
        alarm(0);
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
        {"a FIFO of that name",
         [](const std::string& lock) {
             EXPECT_EQ(mkfifo(lock.c_str(), 0644), 0);
             return nullptr;
         },
         false, InstanceLock::Failed, kErrPathFileAccess, kLockNotAFileRemedy, true},
        {"a link of that name to /dev/zero",
         [](const std::string& lock) {
             EXPECT_EQ(symlink("/dev/zero", lock.c_str()), 0);
             return nullptr;
         },
         false, InstanceLock::Failed, kErrPathFileAccess, kLockNotAFileRemedy, true},
        {"a link of that name to /dev/null",
         [](const std::string& lock) {
             EXPECT_EQ(symlink("/dev/null", lock.c_str()), 0);
             return nullptr;
         },
         false, InstanceLock::Failed, kErrPathFileAccess, kLockNotAFileRemedy, true},
        {"a socket of that name", BindSocket, false, InstanceLock::Failed, kErrPathFileAccess,
         kLockNotAFileRemedy, true},
        {"a link of that name to a dead copy's lock",
         [](const std::string& lock) {
             LeaveStaleLock(lock + ".old");
             EXPECT_EQ(symlink((lock + ".old").c_str(), lock.c_str()), 0);
             return nullptr;
         },
         false, InstanceLock::Failed, kErrPathFileAccess, kLockNotAFileRemedy, true},
        {"a dead copy's lock whose process number a copy run elsewhere has now",
         [](const std::string& lock) -> std::shared_ptr<void> {
             auto namesake = std::make_shared<RunningNamesake>();
             WriteFile(
                 lock,
                 std::to_string(namesake->Pid()) + "\n" +
                     QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString() +
                     "\n" + QSysInfo::machineHostName().toStdString() + "\n",
                 0644);
             return namesake;
         },
         false, InstanceLock::Taken, nullptr, nullptr, false},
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
        // Only the lock itself is made writable again for the folder's removal: a link there
        // leads to a device of the system's.
        if (lstat(lock.c_str(), &after) == 0 && S_ISREG(after.st_mode)) chmod(lock.c_str(), 0644);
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

// Processes that start at one moment, round after round, as many copies of the program started
// together: each round they wait until all are ready, each takes the start's lock, all tell how
// it went, and only then does each let go of what it took.
class SimultaneousStarts {
  public:
    explicit SimultaneousStarts(int starts) : starts_(starts) {
        shared_ = static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                                            MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        pthread_barrierattr_t attributes;
        pthread_barrierattr_init(&attributes);
        pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        for (pthread_barrier_t& barrier : shared_->barriers)
            pthread_barrier_init(&barrier, &attributes, static_cast<unsigned>(starts + 1));
        pthread_barrierattr_destroy(&attributes);
        for (int i = 0; i < starts; ++i) {
            const pid_t pid = fork();
            if (pid == 0) Serve(i);
            pids_.push_back(pid);
        }
    }
    ~SimultaneousStarts() {
        shared_->over = true;
        for (const pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        munmap(shared_, sizeof(Shared));
    }
    // One round over what the caller left at the lock's path: how many took the lock, and
    // whether any failed to.
    int Round(bool& anyFailed) {
        Wait(kGo);
        Wait(kDecided);
        int taken = 0;
        for (int i = 0; i < starts_; ++i) {
            const auto result = static_cast<InstanceLock>(shared_->results[i]);
            taken += result == InstanceLock::Taken;
            anyFailed = anyFailed || result == InstanceLock::Failed;
        }
        Wait(kReleased);
        return taken;
    }

  private:
    enum Barrier { kGo, kDecided, kReleased, kBarriers };
    struct Shared {
        pthread_barrier_t barriers[kBarriers];
        int results[16];
        bool over;
    };
    void Wait(Barrier barrier) { pthread_barrier_wait(&shared_->barriers[barrier]); }
    [[noreturn]] void Serve(int index) {
        for (;;) {
            Wait(kGo);
            shared_->results[index] = static_cast<int>(TakeInstanceLock());
            Wait(kDecided);
            ReleaseInstanceLock();
            Wait(kReleased);
        }
    }

    int starts_;
    Shared* shared_;
    std::vector<pid_t> pids_;
};

// Starts at one moment over a lock that a copy which died left: however their steps fall, one
// of them takes it and the others end as a second copy does.
TEST_F(StartLockTest, StartsAtOneMomentOverADeadCopysLockLetOneCopyRun) {
    constexpr int kStarts = 6;
    constexpr int kRounds = 2000;
    const std::string deadCopy = std::to_string(EndedProcess()) + "\nkabuto\n" +
                                 QSysInfo::machineHostName().toStdString() + "\n";
    const struct {
        const char* what;
        bool plainUser;
        std::string text;
        unsigned mode;
        bool old;
    } kinds[] = {
        {"without a name, left long ago", false, "", 0644, true},
        {"naming a process that has ended", false, deadCopy, 0644, false},
        {"read-only", true, deadCopy, 0444, false},
    };
    TempAppFolder folder;
    const std::string lock = folder.File(kInstanceLockFileName);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        auto plain = kind.plainUser ? std::make_unique<PlainUser>() : nullptr;
        if (plain && !plain->Active()) {
            std::printf("skipped: %s (root's power cannot be set aside here)\n", kind.what);
            continue;
        }
        SimultaneousStarts starts(kStarts);
        int doubleRuns = 0;
        int noneRan = 0;
        bool anyFailed = false;
        for (int round = 0; round < kRounds; ++round) {
            // Written plainly, not synced: rounds follow each other quickly.
            unlink(lock.c_str());
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kind.mode);
            const bool written = fd >= 0 && write(fd, kind.text.data(), kind.text.size()) ==
                                                static_cast<ssize_t>(kind.text.size());
            if (fd >= 0) close(fd);
            if (kind.old) MakeOld(lock);
            EXPECT_TRUE(written) << lock;
            const int taken = starts.Round(anyFailed);
            doubleRuns += taken > 1;
            noneRan += taken == 0;
        }
        EXPECT_EQ(doubleRuns, 0) << "rounds where more than one copy ran, of " << kRounds;
        EXPECT_EQ(noneRan, 0) << "rounds where no copy ran, of " << kRounds;
        EXPECT_FALSE(anyFailed);
        unlink(lock.c_str());
    }
}

}  // namespace
