#pragma once
// The lock of a program folder: the file "kabuto.lock" in it, which the program holds from its
// start to its end and kabuto-install for the whole of a command that changes the folder, so
// that no two of them ever work in one folder at once.
//
// Its holder keeps the file locked (flock) for as long as it holds it, and writes its process
// number, its name and its machine into it. Where the file system locks files, the lock alone
// decides: a lock file that nobody keeps locked is no running holder's, and is taken over,
// whatever it names. Only where the file cannot be locked does what it names decide.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kFolderLockFileName = "kabuto.lock";
// The name kabuto-install holds a folder's lock in.
inline constexpr const char* kInstallToolName = "kabuto-install";

enum class FolderLockResult {
    Taken,   // this process holds the lock (or held it already)
    Held,    // another process holds it
    Failed,  // it could not be taken: see FolderLockOutcome
};

// Who holds a lock found held, as its file names them: no name yet (it is being taken at this
// moment) is Unknown.
enum class FolderLockHolder { Unknown, Program, InstallCommand };

// Why a lock could not be taken: the folder refuses the file (read-only, full, missing),
// something that is not a file stands in its place (the user's: it is left as it is), or the
// file there cannot be opened.
enum class FolderLockFault { Folder, NotAFile, Unreadable };

struct FolderLockOutcome {
    FolderLockHolder Holder = FolderLockHolder::Unknown;  // on Held
    int64_t HolderProcess = 0;                            // on Held, when the file names one
    FolderLockFault Fault = FolderLockFault::Folder;      // on Failed
    std::string Why;  // on Failed: in the file errors' words ("" when none is known)
};

// Takes the lock of folder (ending with "/") in this process's name (holder), taking over a
// lock that no running holder has: one a holder that died left, even read-only or without a
// name. Anything in the lock's place that is not a regular file is refused before anything
// opens it. A process holds one folder's lock at a time, until ReleaseFolderLock or its end.
FolderLockResult TakeFolderLock(const std::string& folder, const std::string& holder,
                                FolderLockOutcome& outcome);
bool HoldsFolderLock();
// Lets go of the lock and removes its file, when the lock's path still names it.
void ReleaseFolderLock();

// The file name of this process's executable: the name the program holds a lock in.
std::string ExecutableName();

// What kabuto-install keeps in the folder a command changes: hidden folders named with this
// prefix and six more characters, one of which holds the journal of what the command changes,
// from before its first change until it has finished or been undone.
inline constexpr const char* kInstallAsidePrefix = ".kabuto-install-";
inline constexpr const char* kInstallJournalName = "journal";

// A folder of kabuto-install's own (named with a prefix and six more characters), as whoever
// looks finds it, whichever user made it.
struct InstallFolder {
    std::string Path;  // ending with "/"
    uid_t Owner = 0;
    // Whether it holds a command's journal. One that cannot be looked into (another user's
    // private folder) may hold one: Unseen, which counts as holding one.
    enum class JournalState { None, Stands, Unseen };
    JournalState Journal = JournalState::None;
};
// The folders in folder (ending with "/") named with prefix and six more characters, of every
// user; links are left out.
std::vector<InstallFolder> InstallFoldersIn(const std::string& folder,
                                            const char* prefix = kInstallAsidePrefix);
// The commands of kabuto-install that were stopped in folder before they finished and have not
// been put back yet: the hidden folders whose journal stands, whoever made them. Only for one
// who holds the folder's lock: no command runs there then, so every journal found is a stopped
// command's.
std::vector<InstallFolder> StoppedInstallsIn(const std::string& folder);
// The name the system gives the user uid, or "uid N" when it knows none.
std::string UserNameOf(uid_t uid);
