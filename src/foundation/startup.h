#pragma once
// The foundation's steps of the start-up and the shut-down. The start-up sequence that
// strings them together with the steps of the other layers is Main (app/main_sequence.h).
#include <array>
#include <cstdint>
#include <string>

#include "platform/folder_lock.h"

inline constexpr const char* kMailDataFolderName = "メールデータ";
inline constexpr const char* kInstanceLockFileName = kFolderLockFileName;
inline constexpr const char* kSignInNeededMessage = "ログイン用のIDとパスワードが必要です。";

// The folder "メールデータ" in the program's folder, with a trailing "/".
std::string MailDataFolder();

enum class InstanceLock {
    Taken,           // this copy holds the folder's lock (or held it already)
    HeldElsewhere,   // another copy runs from this program's folder
    InstallRunning,  // a kabuto-install command is changing the folder
    InstallStopped,  // a kabuto-install command was ended there before it finished, and what
                     // it changed has not been put back yet
    Failed,          // the lock could not be made: a read-only folder, a full disk, a folder
                     // or a file that cannot be read in its place
};

// What the user can do when the lock cannot be made.
inline constexpr const char* kLockFolderRemedy =
    "プログラムのフォルダーに書き込めるか確かめてください。";
inline constexpr const char* kLockNotAFileRemedy =
    "この名前のフォルダーなどは、名前を変えるか、ほかの場所へ移してください。";
inline constexpr const char* kLockUnreadableRemedy =
    "このフォルダーのプログラムがほかに起動していなければ、このファイルを削除してください。";

// Why the lock could not be made, in the file errors' words ("" when none is known), and
// what to do.
struct LockFailure {
    std::string Why;
    const char* Remedy = kLockFolderRemedy;
    // On InstallStopped: the user whose command was stopped, when another user's ("" when this
    // user's): only that user's next command puts it back.
    std::string StoppedBy;
};

// Takes the program folder's lock (platform/folder_lock.h) and keeps it until the process ends
// (or ReleaseInstanceLock). Only Taken lets the start go on: a copy without the lock could run
// beside another and take over its sign-in, and one beside a kabuto-install command would work
// on catalogs the command replaces. The lock of a copy that died is taken over, even where its
// file was left read-only; one that a command killed left is too, but the start then ends
// until the next command has put back what the killed one changed: that of a command of another
// user only that user's command puts back.
// On Failed, failure receives why and what to do; on InstallStopped, whose command it was.
InstanceLock TakeInstanceLock(LockFailure* failure = nullptr);
void ReleaseInstanceLock();
// The message that ends a start whose lock could not be made, with the reason why and what
// to do.
std::string InstanceLockFailedMessage(const std::string& why,
                                      const char* remedy = kLockFolderRemedy);
std::string InstanceLockFailedMessage(const LockFailure& failure);
// The messages that end a start on a folder that a kabuto-install command is changing, or where
// one was ended before it finished (naming the user whose it was, when another's): what happened
// and what to do.
std::string InstallCommandRunsMessage();
std::string InstallCommandStoppedMessage(const std::string& stoppedBy = {});

// Removes the temporary files that a copy killed while writing left in the program's
// folder. Only the holder of the folder's lock may call it.
void RemoveInterruptedWrites();

// Creates "メールデータ"; a folder that exists already, or a failure, is left alone.
void MakeMailDataFolder();

// The saved sign-in of the settings file becomes the sign-in pair of this run.
void LoadSavedSignIn();
// Both the user ID and the password of this run are known.
bool HasSignInPair();

// The four text stores read, in the order memo, watch numbers, barriers, lines.
void ReadTextStores();
// The settings read again for the working copies: display counts, print job, printers.
// The sign-in pair of this run is kept.
void LoadWorkingSettings(std::array<int32_t, 4>& displayCount);

// 1 on this platform: the printer set-up may fall back to the drivers' manual-feed bin.
int16_t PlatformOsVersionFlag();

// What the shut-down keeps besides the text stores, as the user is told it could not be kept.
inline constexpr const char* kSignOutRecordName = "ログアウトの記録";

// The last thing the program does: closes the price catalogs, signs out and writes the
// four text stores back. Each step is tried even when the one before it failed; what could
// not be kept is told in one message at the end.
void Shutdown();
