#include "platform/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/file_errors.h"

namespace {

struct HeldLock {
    int Fd = -1;
    std::string Path;
};

HeldLock& Held() {
    static HeldLock held;
    return held;
}

// How long a holder that cannot lock its file may take between making the file and writing
// its name into it: a file without a name that is younger than this is taken as that holder's.
constexpr time_t kLockNamingSeconds = 10;

// How often a take starts over when the file it opened was replaced before it was locked: each
// time another process made or removed the lock in between, and one of them holds it then.
constexpr int kTakeRounds = 16;

// The lock's contents, the lines the lock file's earlier library wrote and read: the process
// number, the holder's name and the machine's.
struct LockContents {
    int64_t Process = 0;
    std::string Name;
    std::string Host;
};

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

std::string_view NextLine(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// What the open lock file names; a lock is a few short lines, and more is not read.
LockContents ReadContents(int fd) {
    char bytes[1024];
    const ssize_t got = pread(fd, bytes, sizeof bytes, 0);
    LockContents contents;
    if (got <= 0) return contents;
    std::string_view text(bytes, static_cast<size_t>(got));
    const std::string process(NextLine(text));
    char* end = nullptr;
    const long long number = std::strtoll(process.c_str(), &end, 10);
    if (!process.empty() && end && *end == '\0' && number > 0) contents.Process = number;
    contents.Name = NextLine(text);
    contents.Host = NextLine(text);
    return contents;
}

FolderLockHolder HolderOf(const LockContents& contents) {
    if (contents.Process <= 0) return FolderLockHolder::Unknown;
    return contents.Name == kInstallToolName ? FolderLockHolder::InstallCommand
                                             : FolderLockHolder::Program;
}

// Whether path still names the file open on fd: a take that removed the lock, or a release,
// between this process's open and its lock leaves it holding a file no one else will look at.
bool NamesOpenFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::string NameOfProcess(int64_t process) {
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(process) + "/exe";
    const ssize_t got = readlink(link.c_str(), target, sizeof target - 1);
    if (got <= 0) return "";
    const std::string path(target, static_cast<size_t>(got));
    return path.substr(path.find_last_of('/') + 1);
}

// Where the file system cannot lock the file: whether it was left by a holder that died. It
// names a process of this machine that is gone, or whose number another program has taken
// since; or it names none and is older than a holder takes to write its name. A lock of
// another machine is taken as held: whether its holder runs cannot be told from here.
bool LeftByDeadHolder(int fd) {
    const LockContents contents = ReadContents(fd);
    struct stat file {};
    if (fstat(fd, &file) != 0) return false;
    if (contents.Process <= 0)
        return std::abs(std::time(nullptr) - file.st_mtime) > kLockNamingSeconds;
    if (!contents.Host.empty() && contents.Host != HostName()) return false;
    if (kill(static_cast<pid_t>(contents.Process), 0) != 0) return errno == ESRCH;
    const std::string name = NameOfProcess(contents.Process);
    return !name.empty() && !contents.Name.empty() && name != contents.Name;
}

FolderLockResult Refuse(FolderLockOutcome& outcome, FolderLockFault fault, std::string why) {
    outcome.Fault = fault;
    outcome.Why = std::move(why);
    return FolderLockResult::Failed;
}

FolderLockResult NotAFile(FolderLockOutcome& outcome) {
    return Refuse(outcome, FolderLockFault::NotAFile, kErrPathFileAccess);
}

// The open lock file, and how it was opened.
struct OpenedLock {
    int Fd = -1;
    bool Made = false;      // this take made the file
    bool Writable = false;  // opened for writing
    ~OpenedLock() {
        if (Fd >= 0) close(Fd);
    }
    int Release() {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }
};

// What a round of the take does next.
enum class Step { Done, Again };

// Opens the lock file, making it when missing. Never follows a link and never waits: a FIFO put
// in the lock's place between the look and the open does not hold the start up.
Step OpenLock(const std::string& path, OpenedLock& lock, FolderLockResult& result,
              FolderLockOutcome& outcome) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    lock.Fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
    if (lock.Fd >= 0) {
        lock.Made = lock.Writable = true;
        // Made by root in a user's folder, it goes to the user at once, as every other new file
        // there does: it stays after a kill, and a file of root's would stop the user's scripts.
        GiveToFolderOwner(lock.Fd, path);
        return Step::Done;
    }
    if (errno != EEXIST) {
        result = Refuse(outcome, FolderLockFault::Folder, FileErrorText(errno, path));
        return Step::Done;
    }
    lock.Fd = open(path.c_str(), O_RDWR | kFlags);
    lock.Writable = lock.Fd >= 0;
    // A lock the holder that died left read-only, or one of another user: it is locked all the
    // same, and made anew once it is this take's.
    if (lock.Fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
        lock.Fd = open(path.c_str(), O_RDONLY | kFlags);
    if (lock.Fd >= 0) return Step::Done;
    if (errno == ENOENT) return Step::Again;  // removed meanwhile
    // A link, a socket or a folder put in its place after the look.
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
        result = NotAFile(outcome);
    } else {
        result = Refuse(outcome, FolderLockFault::Unreadable, FileErrorText(errno, path));
    }
    return Step::Done;
}

// One round of the take; Again when the file changed under it and the take starts over.
Step TakeRound(const std::string& path, const std::string& holder, FolderLockResult& result,
               FolderLockOutcome& outcome) {
    // Whatever is not a regular file is the user's, and is never opened: a FIFO would wait for
    // a writer, a device would give bytes without end.
    struct stat found {};
    if (lstat(path.c_str(), &found) == 0) {
        if (!S_ISREG(found.st_mode)) {
            result = NotAFile(outcome);
            return Step::Done;
        }
    } else if (errno != ENOENT) {
        result = Refuse(outcome, FolderLockFault::Folder, FileErrorText(errno, path));
        return Step::Done;
    }
    OpenedLock lock;
    if (OpenLock(path, lock, result, outcome) == Step::Again) return Step::Again;
    if (lock.Fd < 0) return Step::Done;
    struct stat opened {};
    if (fstat(lock.Fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        result = NotAFile(outcome);
        return Step::Done;
    }
    int locked = 0;
    while ((locked = flock(lock.Fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0 && errno == EWOULDBLOCK) {
        const LockContents contents = ReadContents(lock.Fd);
        outcome.Holder = HolderOf(contents);
        outcome.HolderProcess = contents.Process;
        result = FolderLockResult::Held;
        return Step::Done;
    }
    const bool locks = locked == 0;
    // From here the file is this take's to decide on, as long as the path still names it: a
    // take that removed it meanwhile, and made its own, holds that one.
    if (!NamesOpenFile(lock.Fd, path)) return Step::Again;
    if (!locks && !lock.Made && !LeftByDeadHolder(lock.Fd)) {
        result = FolderLockResult::Held;
        return Step::Done;
    }
    // A file this take cannot write its name into (left read-only), or one that no lock keeps
    // from another take, goes; the next round makes it anew. The path is looked at once more
    // just before: only the file decided on is removed.
    if (!lock.Writable || (opened.st_mode & 0222) == 0 || (!locks && !lock.Made)) {
        if (NamesOpenFile(lock.Fd, path) && unlink(path.c_str()) != 0 && errno != ENOENT) {
            result = Refuse(outcome, FolderLockFault::Folder, FileErrorText(errno, path));
            return Step::Done;
        }
        return Step::Again;
    }
    const std::string text = std::to_string(getpid()) + "\n" + holder + "\n" + HostName() + "\n";
    if (ftruncate(lock.Fd, 0) != 0 ||
        pwrite(lock.Fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        const int code = errno;
        if (lock.Made && NamesOpenFile(lock.Fd, path)) unlink(path.c_str());
        result = Refuse(outcome, FolderLockFault::Folder, FileErrorText(code, path));
        return Step::Done;
    }
    Held() = {lock.Release(), path};
    result = FolderLockResult::Taken;
    return Step::Done;
}

}  // namespace

FolderLockResult TakeFolderLock(const std::string& folder, const std::string& holder,
                                FolderLockOutcome& outcome) {
    if (HoldsFolderLock()) return FolderLockResult::Taken;
    const std::string path = folder + kFolderLockFileName;
    for (int round = 0; round < kTakeRounds; ++round) {
        FolderLockResult result = FolderLockResult::Held;
        if (TakeRound(path, holder, result, outcome) == Step::Done) return result;
    }
    // The file changed under every round: other takes are at work, and one of them holds it.
    return FolderLockResult::Held;
}

bool HoldsFolderLock() {
    return Held().Fd >= 0;
}

void ReleaseFolderLock() {
    HeldLock& held = Held();
    if (held.Fd < 0) return;
    // Removed while still locked: a take that opened it meanwhile finds, once it has the lock,
    // that the path no longer names it, and makes its own.
    if (NamesOpenFile(held.Fd, held.Path)) unlink(held.Path.c_str());
    close(held.Fd);
    held = {};
}

std::string ExecutableName() {
    return NameOfProcess(getpid());
}

std::vector<InstallFolder> InstallFoldersIn(const std::string& folder, const char* prefix) {
    // The six characters mkdtemp puts in place of "XXXXXX".
    constexpr size_t kUniqueLength = 6;
    std::vector<InstallFolder> found;
    DIR* entries = opendir(folder.c_str());
    if (!entries) return found;
    const std::string_view start = prefix;
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name.size() != start.size() + kUniqueLength || name.substr(0, start.size()) != start)
            continue;
        const std::string path = folder + std::string(name) + "/";
        struct stat st {};
        if (lstat(path.substr(0, path.size() - 1).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        InstallFolder named{path, st.st_uid};
        struct stat journal {};
        if (lstat((path + kInstallJournalName).c_str(), &journal) == 0) {
            named.Journal = InstallFolder::JournalState::Stands;
        } else if (errno != ENOENT) {
            // A private folder of another user cannot be looked into: it is not taken for one
            // without a journal.
            named.Journal = InstallFolder::JournalState::Unseen;
        }
        found.push_back(std::move(named));
    }
    closedir(entries);
    return found;
}

std::vector<InstallFolder> StoppedInstallsIn(const std::string& folder) {
    std::vector<InstallFolder> stopped = InstallFoldersIn(folder);
    std::erase_if(stopped, [](const InstallFolder& found) {
        return found.Journal == InstallFolder::JournalState::None;
    });
    return stopped;
}

std::string UserNameOf(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}
