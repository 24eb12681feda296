#include "foundation/startup.h"

#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <memory>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/signin.h"
#include "foundation/text_stores.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"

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

}  // namespace

std::string MailDataFolder() {
    return AppPath() + kMailDataFolderName + "/";
}

InstanceLock TakeInstanceLock() {
    auto& lock = HeldLock();
    if (lock) return InstanceLock::Taken;
    auto candidate = std::make_unique<QLockFile>(QString::fromStdString(InstanceLockPath()));
    // The lock names the process that holds it: a lock left by a copy that died is taken
    // over at once, and the lock of a running copy never goes stale with age.
    candidate->setStaleLockTime(0);
    if (!candidate->tryLock(0)) {
        const bool held =
            candidate->error() == QLockFile::LockFailedError && !LockHolderGone(*candidate);
        return held ? InstanceLock::HeldElsewhere : InstanceLock::Failed;
    }
    lock = std::move(candidate);
    return InstanceLock::Taken;
}

void ReleaseInstanceLock() {
    HeldLock().reset();
}

std::string InstanceLockFailedMessage() {
    return "ロックファイル「" + InstanceLockPath() + "」を作れないため、起動できません。" +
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

void WriteTextStores() {
    TryStep(PutMemo);
    TryStep(PutChuumoku);
    TryStep(PutKanmon);
    TryStep(PutShasen);
}

void Shutdown() {
    TryStep(ClosePriceDatabases);
    TryStep(SignOutSession);
    WriteTextStores();
    // The user catalog's connection and any other still open: their statements finalized and
    // their handles closed while the program can still do so, not left to the exit.
    DisconnectAllCatalogs();
}
