#include "foundation/startup.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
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

// Whether the lock names a process of this machine that is gone, or whose number another
// program has taken since: a lock left by a copy that died, which the lock file's own
// take-over leaves in place when it cannot write (a full disk).
bool LockHolderGone(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0) return false;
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

}  // namespace

std::string MailDataFolder() {
    return AppPath() + kMailDataFolderName + "/";
}

InstanceLock TakeInstanceLock(std::string* why) {
    auto& lock = HeldLock();
    if (lock) return InstanceLock::Taken;
    auto candidate = std::make_unique<QLockFile>(QString::fromStdString(InstanceLockPath()));
    // The lock names the process that holds it: a lock left by a copy that died is taken
    // over at once, and the lock of a running copy never goes stale with age.
    candidate->setStaleLockTime(0);
    if (!candidate->tryLock(0)) {
        const bool held =
            candidate->error() == QLockFile::LockFailedError && !LockHolderGone(*candidate);
        if (held) return InstanceLock::HeldElsewhere;
        if (why) *why = WhyLockCannotBeMade(*candidate);
        return InstanceLock::Failed;
    }
    lock = std::move(candidate);
    return InstanceLock::Taken;
}

void ReleaseInstanceLock() {
    HeldLock().reset();
}

std::string InstanceLockFailedMessage(const std::string& why) {
    return "ロックファイル「" + InstanceLockPath() + "」を作れないため、起動できません。" +
           (why.empty() ? "" : "\r\n" + why + "\r\n") +
           "プログラムのフォルダーに書き込めるか確かめてください。";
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
    if (!unkept.empty()) MsgWarn(UnkeptAtEndMessage(unkept, signOutUnkept));
}
