#include "foundation/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/signin.h"
#include "foundation/text_stores.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "platform/message_box.h"

namespace {

std::unique_ptr<QLockFile>& HeldLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// A step of the shut-down: its failure does not keep the next step from running.
template <typename Step>
void TryStep(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

std::string InstanceLockPath() {
    return AppPath() + kInstanceLockFileName;
}

// How long a starting copy may take between making its lock file and writing its name into
// it. A lock found without a name that is younger than this is taken as that copy's.
constexpr time_t kLockNamingSeconds = 10;

// Whether a lock file that no running copy keeps locked was left by a copy that died: it
// names a process of this machine that is gone, or whose number another program has taken
// since; or it names none (a copy killed, or a power cut, before the name reached the disk)
// and is older than a starting copy takes to write its name. A lock of another machine is
// taken as held: whether its copy runs cannot be told from here.
bool LeftByDeadCopy(const QLockFile& lock, const struct stat& file) {
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
        return std::abs(std::time(nullptr) - file.st_mtime) > kLockNamingSeconds;
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0) return errno == ESRCH;
    const QFileInfo running(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString name = QFileInfo(running.symLinkTarget()).fileName();
    return !name.isEmpty() && !program.isEmpty() && name != QFileInfo(program).fileName();
}

// Why the lock could not be made, in the file errors' words: the lock file's library does not
// say, so a file of the lock's kind is written beside it, which the folder and the disk refuse
// as they refused the lock; "" when that file can be written.
std::string WhyLockCannotBeMade(const QLockFile& lock) {
    const std::string probe = InstanceLockPath() + ".probe";
    const std::string text =
        std::to_string(getpid()) + "\nkabuto\n" + QSysInfo::machineHostName().toStdString() + "\n";
    std::string error;
    if (!WriteFileAtomically(probe, text, error)) return error;
    std::remove(probe.c_str());
    return lock.error() == QLockFile::PermissionError ? kErrPermissionDenied : "";
}

struct Descriptor {
    int Fd;
    ~Descriptor() {
        if (Fd >= 0) close(Fd);
    }
};

enum class FoundLock {
    Held,     // a running copy's, or one that may be
    Gone,     // removed, or gone meanwhile: the lock may be made
    Refused,  // failure says why and what to do
};

// Settles what stands in the lock's place when the lock file's library found the lock taken.
// A running copy keeps its lock file locked from the moment it made it, so a lock that can
// be locked is no running copy's. The library takes over a dead copy's lock only when it may
// open the file for writing: one left read-only stays, and is removed here, as the program's
// own file in a folder that can be written. Anything else of that name (a folder, a link) is
// the user's: it is told about and left as it is.
FoundLock SettleFoundLock(const QLockFile& lock, LockFailure& failure) {
    const std::string path = InstanceLockPath();
    struct stat found {};
    if (lstat(path.c_str(), &found) != 0) return FoundLock::Gone;
    if (!S_ISREG(found.st_mode)) {
        failure = {kErrPathFileAccess, kLockNotAFileRemedy};
        return FoundLock::Refused;
    }
    const Descriptor file{open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.Fd < 0) {
        if (errno == ENOENT) return FoundLock::Gone;
        failure = {FileErrorText(errno, path), kLockUnreadableRemedy};
        return FoundLock::Refused;
    }
    // Locked here, the file cannot be taken over by another copy starting meanwhile; a file
    // system without such locks leaves the file's contents to decide.
    if (flock(file.Fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return FoundLock::Held;
    struct stat opened {};
    if (fstat(file.Fd, &opened) != 0 || opened.st_ino != found.st_ino ||
        opened.st_dev != found.st_dev)
        return FoundLock::Gone;
    if (!LeftByDeadCopy(lock, opened)) return FoundLock::Held;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        failure = {FileErrorText(errno, path), kLockFolderRemedy};
        return FoundLock::Refused;
    }
    return FoundLock::Gone;
}

// Takes the lock, taking over a dead copy's that the library left; another copy that makes
// the lock between the removal and the take holds it.
InstanceLock TryInstanceLock(QLockFile& candidate, LockFailure& failure) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (candidate.tryLock(0)) return InstanceLock::Taken;
        if (candidate.error() != QLockFile::LockFailedError) {
            failure = {WhyLockCannotBeMade(candidate), kLockFolderRemedy};
            return InstanceLock::Failed;
        }
        switch (SettleFoundLock(candidate, failure)) {
            case FoundLock::Held:
                return InstanceLock::HeldElsewhere;
            case FoundLock::Refused:
                return InstanceLock::Failed;
            case FoundLock::Gone:
                break;
        }
    }
    return InstanceLock::HeldElsewhere;
}

}  // namespace

std::string MailDataFolder() {
    return AppPath() + kMailDataFolderName + "/";
}

InstanceLock TakeInstanceLock(LockFailure* failure) {
    auto& lock = HeldLock();
    if (lock) return InstanceLock::Taken;
    auto candidate = std::make_unique<QLockFile>(QString::fromStdString(InstanceLockPath()));
    // The lock names the process that holds it: a lock left by a copy that died is taken
    // over at once, and the lock of a running copy never goes stale with age.
    candidate->setStaleLockTime(0);
    LockFailure found;
    const InstanceLock result = TryInstanceLock(*candidate, found);
    if (result == InstanceLock::Taken) lock = std::move(candidate);
    if (result == InstanceLock::Failed && failure) *failure = std::move(found);
    return result;
}

void ReleaseInstanceLock() {
    HeldLock().reset();
}

std::string InstanceLockFailedMessage(const std::string& why, const char* remedy) {
    return "ロックファイル「" + InstanceLockPath() + "」を作れないため、起動できません。" +
           (why.empty() ? "" : "\r\n" + why + "\r\n") + remedy;
}

std::string InstanceLockFailedMessage(const LockFailure& failure) {
    return InstanceLockFailedMessage(failure.Why, failure.Remedy);
}

void RemoveInterruptedWrites() {
    RemoveStaleTemporaryFiles(AppPath());
}

void MakeMailDataFolder() {
    QDir().mkpath(QString::fromStdString(MailDataFolder()));
}

void LoadSavedSignIn() {
    LoadSettei(Signin().LogonInfo);
}

bool HasSignInPair() {
    const LogonPair& pair = Signin().LogonInfo;
    return !pair.UserId.empty() && !pair.Password.empty();
}

void ReadTextStores() {
    auto& stores = TextStores();
    stores.MemoText = GetMemo();
    stores.ChuumokuText = GetChuumoku();
    stores.KanmonText = GetKanmon();
    stores.ShasenText = GetShasen();
}

void LoadWorkingSettings(std::array<int32_t, 4>& displayCount) {
    LogonPair saved;
    LoadSettei(saved);
    CopySetteiFlags(displayCount);
    InitPrintSettei();
}

int16_t PlatformOsVersionFlag() {
    return 1;
}

void Shutdown() {
    // A COMMIT still not known is asked after once more: saved, the stores written below
    // follow it.
    TryStep([] { SettleKeptCommits({}); });
    TryStep(ClosePriceDatabases);
    // One cause (a full disk, a folder that refuses writes) fails every step alike: what could
    // not be kept is told once, with why.
    std::vector<UnkeptStore> unkept;
    bool signOutUnkept = false;
    TryStep([&] {
        std::string error;
        if (RecordSignOut(error)) return;
        signOutUnkept = true;
        unkept.push_back({kSignOutRecordName, error});
    });
    TryStep([&] {
        for (UnkeptStore& store : WriteStoresBack()) unkept.push_back(std::move(store));
    });
    // The user catalog's connection and any other still open: their statements finalized and
    // their handles closed while the program can still do so, not left to the exit.
    DisconnectAllCatalogs();
    // A save whose end the server has still not told may be in the catalog and not in the
    // stores just written: the user hears which, in the same one message.
    const std::vector<std::string> unsure = UnsureSaves();
    if (!unkept.empty() || !unsure.empty())
        MsgWarn(UnkeptAtEndMessage(unkept, signOutUnkept, unsure));
}
