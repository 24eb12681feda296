#pragma once
// Files the program rewrites are written whole to a temporary file beside them and
// renamed into place, so a crash never leaves half a file.
#include <cstddef>
#include <string>
#include <string_view>

// The bits a new file is made with before the umask is taken from them.
inline constexpr unsigned kNewFileMode = 0666;

// Writes bytes to path atomically. A file made new gets mode less the umask as its
// permission bits; a file replaced keeps its own, except that a file written owner-only (a
// mode without group or other bits: the files that hold credentials) never keeps group or
// other access. A file replaced keeps its owner and group, and a new file in a folder of
// another user goes to the folder's owner and group, where the system allows it (to root).
// A path that is a symbolic link is written through to its target and stays a link. The
// folder is synced after the rename, so the new name survives a power loss. Returns false and
// sets error on failure: the old file stays, unless only the folder's sync failed (an I/O
// error), which leaves the new file in place.
// Only a regular file, or a missing one, is written (the target, when path is a link): a file
// the user made read-only (one without any write bit, which holds for root too, or one this
// process may not write) is refused with the permission error, and anything else in its place
// (a FIFO, a socket, a device, a folder) with the invalid path's, each naming path; what
// stands there is left as it is.
// Later leaves out the syncs, for a file rewritten at every step of a job: the rename is as
// atomic for every reader, and an end of the process keeps the write, but the write survives a
// power loss only once SyncWrittenFile has been called on the path.
enum class FileSync { Now, Later };
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         unsigned mode = kNewFileMode, FileSync sync = FileSync::Now);
// Makes the last write of path survive a power loss, as WriteFileAtomically does at once: the
// file (what a link leads to) and its folder synced. False and error when they cannot be.
bool SyncWrittenFile(const std::string& path, std::string& error);

// Deletes the file at path, unless WriteFileAtomically would not replace it (the target,
// when path is a link), which it keeps: false with that refusal then, or with the error of a
// deletion that failed. A missing file counts as deleted.
bool RemoveFileUnlessProtected(const std::string& path, std::string& error);

// For a file written as it arrives: a new empty temporary file beside path (beside its
// target when path is a link), named as WriteFileAtomically names its own, so that the
// same clean-up finds it. Gives its path, or an empty one and error; a path that
// WriteFileAtomically would not replace gets none.
std::string MakeTemporaryBeside(const std::string& path, std::string& error);
// Puts the written temporary file in place of path as WriteFileAtomically does: with the
// owner and bits of the file it replaces (those of a new file otherwise), synced, renamed,
// the folder synced; a file that may not be replaced meanwhile is not. The temporary file is
// gone afterwards in every case.
bool CommitTemporary(const std::string& temp, const std::string& path, std::string& error);

// A test's stand-in for a full disk: the writes of the temporary file after its first
// `bytes` bytes fail with the errno `code`, until ClearAtomicWriteFault. The program never
// calls these.
void InjectAtomicWriteFault(size_t bytes, int code);
void ClearAtomicWriteFault();

// Removes the temporary files that writers killed in the middle of WriteFileAtomically
// left in folder (which ends with "/"), and those left beside the targets of the folder's
// symbolic links. Only call it while no writer runs on these files. Returns how many went.
int RemoveStaleTemporaryFiles(const std::string& folder);
// Removes those that writers of path alone left beside it. Only call it while no writer runs on
// path. Returns how many went.
int RemoveStaleTemporariesOf(const std::string& path);

// Opens path for reading only when it is a regular file (a link is followed): a FIFO, a
// device or a folder of that name is refused at once, without waiting for a writer. Gives
// the descriptor (close-on-exec) or -1 and error.
int OpenRegularFile(const std::string& path, std::string& error);
// Reads a whole regular file; false and error when it cannot be opened or read.
bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error);
// Reads a whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Keeps a file that could not be read beside it under the first free name of path's name
// followed by ".bak", ".bak2", ".bak3" and on, so that a later save neither replaces it nor
// touches an earlier backup: a regular file is copied, anything else (a FIFO, a folder) is
// moved there, since reading it could wait for ever. Gives the name taken (without the
// folder), or an empty name and error.
std::string KeepUnderFreeName(const std::string& path, std::string& error);
// The sentence that tells the user where KeepUnderFreeName kept the file of path.
std::string KeptFileNote(const std::string& path, const std::string& keptName);
// For a path that names something other than a regular file (a FIFO, a folder): keeps it
// under a free name, so that the next save neither fails on it nor replaces it, and gives
// a CR LF and the note (or the failure) to append to the read's message. Empty for a
// regular or missing file.
std::string SetAsideIfNotRegular(const std::string& path);

// Whether anything stands at path for a reader: false only when nothing does. A link that
// leads nowhere counts as missing, a link loop as there, so that its read tells it.
bool FileExists(const std::string& path);

// Whether the file at path is one the user made read-only: without any write bit, which holds
// for root too, or one this process may not write. False for a missing file.
bool IsReadOnlyFile(const std::string& path);

// Makes folder and the folders above it that are missing; a folder made in another user's
// folder goes to that user, as WriteFileAtomically's new files do. False and error (the
// file error's words) when a folder cannot be made or is not one.
bool MakeFolders(const std::string& folder, std::string& error);
// For a file that another writer has just made at path, open on fd (a print, a catalog): it
// goes to its folder's owner and group when they are another user's, as WriteFileAtomically's
// new files do.
void GiveToFolderOwner(int fd, const std::string& path);
