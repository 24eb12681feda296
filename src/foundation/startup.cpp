#include "foundation/startup.h"

#include <unistd.h>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/signin.h"
#include "foundation/text_stores.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/folder_lock.h"
#include "platform/message_box.h"

namespace {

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

const char* RemedyFor(FolderLockFault fault) {
    switch (fault) {
        case FolderLockFault::NotAFile:
            return kLockNotAFileRemedy;
        case FolderLockFault::Unreadable:
            return kLockUnreadableRemedy;
        case FolderLockFault::Folder:
            break;
    }
    return kLockFolderRemedy;
}

// The name the program holds its folder's lock in: its executable's, as a lock it left names it.
std::string ProgramName() {
    const std::string name = ExecutableName();
    return name.empty() ? "kabuto" : name;
}

}  // namespace

std::string MailDataFolder() {
    return AppPath() + kMailDataFolderName + "/";
}

InstanceLock TakeInstanceLock(LockFailure* failure) {
    if (HoldsFolderLock()) return InstanceLock::Taken;
    FolderLockOutcome outcome;
    switch (TakeFolderLock(AppPath(), ProgramName(), outcome)) {
        case FolderLockResult::Taken:
            // What a command ended before it finished changed comes back only by the next
            // command in the folder: the program would work on catalogs that are to be put
            // back over, or on half an installation.
            if (const std::vector<InstallFolder> stopped = StoppedInstallsIn(AppPath());
                !stopped.empty()) {
                ReleaseFolderLock();
                // Only its own user puts back what a command of another user changed.
                if (failure && stopped.front().Owner != geteuid())
                    failure->StoppedBy = UserNameOf(stopped.front().Owner);
                return InstanceLock::InstallStopped;
            }
            return InstanceLock::Taken;
        case FolderLockResult::Held:
            return outcome.Holder == FolderLockHolder::InstallCommand ? InstanceLock::InstallRunning
                                                                      : InstanceLock::HeldElsewhere;
        case FolderLockResult::Failed:
            break;
    }
    if (failure) *failure = {outcome.Why, RemedyFor(outcome.Fault), {}};
    return InstanceLock::Failed;
}

void ReleaseInstanceLock() {
    ReleaseFolderLock();
}

std::string InstanceLockFailedMessage(const std::string& why, const char* remedy) {
    return "ロックファイル「" + InstanceLockPath() + "」を作れないため、起動できません。" +
           (why.empty() ? "" : "\r\n" + why + "\r\n") + remedy;
}

std::string InstanceLockFailedMessage(const LockFailure& failure) {
    return InstanceLockFailedMessage(failure.Why, failure.Remedy);
}

std::string InstallCommandRunsMessage() {
    return "フォルダー「" + AppPath() + "」では kabuto-install のコマンドが実行中のため、" +
           "起動できません。\r\nコマンドが終わってから、もう一度起動してください。";
}

std::string InstallCommandStoppedMessage(const std::string& stoppedBy) {
    const std::string whose = stoppedBy.empty() ? "" : "ユーザー「" + stoppedBy + "」の ";
    const std::string as = stoppedBy.empty() ? "" : "「" + stoppedBy + "」として ";
    return "フォルダー「" + AppPath() + "」では " + whose + "kabuto-install のコマンドが途中で" +
           "止められたままのため、起動できません。\r\nこのフォルダーで次に " + as +
           "kabuto-install のコマンドを実行すると、止められたコマンドの変更が元に戻ります。" +
           "その後で起動してください。";
}

void RemoveInterruptedWrites() {
    RemoveStaleTemporaryFiles(AppPath());
}

void MakeMailDataFolder() {
    std::string error;
    MakeFolders(MailDataFolder(), error);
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
