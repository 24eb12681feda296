#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/file_errors.h"

namespace {

namespace fs = std::filesystem;

// A temporary file is the target's name, this mark and the six letters or digits that
// mkstemp puts in place of "XXXXXX".
constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kTempRandomLength = 6;
// The links a path may pass before the system itself gives up with ELOOP.
constexpr int kMaxLinkHops = 40;
// Backups past this many point to a folder that something fills without end.
constexpr int kMaxBackups = 999;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    return path.substr(FolderOf(path).size());
}

bool HasTemporarySuffix(std::string_view name) {
    const size_t suffix = kTempMark.size() + kTempRandomLength;
    if (name.size() <= suffix) return false;
    const std::string_view tail = name.substr(name.size() - suffix);
    if (!tail.starts_with(kTempMark)) return false;
    return std::all_of(tail.begin() + kTempMark.size(), tail.end(), IsAsciiLetterOrDigit);
}

bool IsTemporaryOf(std::string_view name, std::string_view base) {
    return name.size() == base.size() + kTempMark.size() + kTempRandomLength &&
           name.starts_with(base) && HasTemporarySuffix(name);
}

// The file a write lands in: a symbolic link is followed to its last target, which need
// not exist yet. Replacing the link itself would cut the store off from the file that
// the user keeps elsewhere.
bool FollowLinks(std::string path, std::string& target, std::string& error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length <= 0) {
            error = NamingFile(FileErrorText(length < 0 ? errno : ENOENT, path), path);
            return false;
        }
        link.resize(static_cast<size_t>(length));
        path = link.front() == '/' ? link : FolderOf(path) + link;
    }
    error = NamingFile(FileErrorText(ELOOP, path), path);
    return false;
}

bool ReadOnlyFile(const std::string& file, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 &&
                                        (errno == EACCES || errno == EPERM));
}

// False, with the refusal naming path, when target is not the program's to replace: a file
// the user made read-only (one without any write bit, which holds for root too, or one this
// process may not write), which the rename would replace all the same, as the folder allows;
// or anything but a regular file (a FIFO, a socket, a device, a folder), which is the
// user's: a rename over a device node would put a file in its place. A missing target may be
// made.
bool MayReplace(const std::string& path, const std::string& target, std::string& error) {
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) return true;
    if (!S_ISREG(st.st_mode)) {
        error = NamingFile(kErrPathFileAccess, path);
        return false;
    }
    if (!ReadOnlyFile(target, st)) return true;
    error = NamingFile(kErrPermissionDenied, path);
    return false;
}

// The file a write lands in (a link followed), refused when it is not the program's to
// replace.
bool ReplaceableTarget(const std::string& path, std::string& target, std::string& error) {
    return FollowLinks(path, target, error) && MayReplace(path, target, error);
}

// The mask that the system takes from the bits of a new file (the umask), read from the
// process's status: umask(2) reads it only by setting it, which a file that another thread
// makes at that moment would meet. The usual 022 where it cannot be read.
unsigned CreationMask() {
    std::string status;
    std::string error;
    constexpr std::string_view kField = "\nUmask:";
    const size_t at = ReadRegularFile("/proc/self/status", status, error) ? status.find(kField)
                                                                          : std::string::npos;
    if (at == std::string::npos) return 022;
    return std::strtoul(status.c_str() + at + kField.size(), nullptr, 8) & 0777;
}

// The permission bits the new file gets: those of the file it replaces, so that a rewrite
// neither opens a file the user closed nor closes one the user shared; a new file gets mode
// less the umask, as any file the user's programs make.
unsigned ModeFor(const std::string& target, unsigned mode) {
    struct stat st {};
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return mode & ~CreationMask();
    const unsigned kept = st.st_mode & 0777;
    const bool ownerOnly = (mode & 077) == 0;
    return ownerOnly ? kept & ~077u : kept;
}

// The owner and group of folder, when they are another user's than this process's.
bool OtherOwnersFolder(const std::string& folder, struct stat& st) {
    return stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && st.st_uid != geteuid();
}

// Gives the file open on fd, which is to stand at target, the owner and group it should have.
// The file it replaces keeps its owner and group: root rewriting a user's file (a program run
// with sudo, the tool filling the user's installation) would otherwise take it over, and the
// user's next write would be refused. A new file in another user's folder goes to the
// folder's owner and group, so that root's run leaves the user files the user can read and
// replace. Only root may give a file away, and a group only to a member of it: elsewhere
// the file stays the writer's.
void GiveOwner(int fd, const std::string& target) {
    struct stat st {};
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        GiveToFolderOwner(fd, target);
        return;
    }
    struct stat own {};
    if (fstat(fd, &own) == 0 && own.st_uid == st.st_uid && own.st_gid == st.st_gid) return;
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, -1, st.st_gid) != 0) {
        // Not a member of the file's group either: the file stays the writer's.
    }
}

// Makes the temporary file's owner and bits those of a file written at target.
bool SettleTemporary(int fd, const std::string& target, unsigned mode) {
    GiveOwner(fd, target);
    return fchmod(fd, ModeFor(target, mode)) == 0;
}

// The injected fault: after how many bytes the writes fail, and with which errno (0: none).
struct WriteFault {
    size_t AfterBytes = 0;
    int Code = 0;
};

WriteFault& InjectedFault() {
    static WriteFault fault;
    return fault;
}

// write(2), or the injected fault once the file holds the bytes allowed before it.
ssize_t WriteSome(int fd, const char* data, size_t size, size_t written) {
    const WriteFault& fault = InjectedFault();
    if (fault.Code == 0) return write(fd, data, size);
    if (written >= fault.AfterBytes) {
        errno = fault.Code;
        return -1;
    }
    return write(fd, data, std::min(size, fault.AfterBytes - written));
}

// Gives the temporary file its owner, bits and bytes for target and closes it; the
// descriptor is closed on every path.
bool FillAndClose(int fd, const std::string& target, std::string_view bytes, unsigned mode,
                  FileSync sync, std::string& error) {
    auto fail = [&](int code) {
        error = FileErrorText(code);
        close(fd);
        return false;
    };
    if (!SettleTemporary(fd, target, mode)) return fail(errno);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = WriteSome(fd, bytes.data() + written, bytes.size() - written, written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<size_t>(n);
    }
    if (sync == FileSync::Now && fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) {
        error = FileErrorText(errno);
        return false;
    }
    return true;
}

// Makes the rename itself durable. A folder that cannot be opened for it, or a file
// system that does not sync folders (EINVAL), is passed over: the file's bytes are synced
// already.
bool SyncFolder(const std::string& folder, std::string& error) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    if (!synced) error = FileErrorText(errno, folder);
    close(fd);
    return synced;
}

// Renames the written temporary file over target and makes the rename durable (unless left
// for later); the temporary file goes on failure.
bool RenameIntoPlace(const std::string& temp, const std::string& target, std::string& error,
                     FileSync sync = FileSync::Now) {
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        error = FileErrorText(errno, target);
        unlink(temp.c_str());
        return false;
    }
    return sync == FileSync::Later || SyncFolder(FolderOf(target), error);
}

// Calls visit with each entry of folder and its own type (a link is not followed).
void ForEachEntry(const std::string& folder,
                  const std::function<void(const fs::path&, fs::file_type)>& visit) {
    std::error_code code;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, code), end; !code && it != end;
         it.increment(code)) {
        std::error_code typeCode;
        const fs::file_type type = it->symlink_status(typeCode).type();
        if (!typeCode) visit(it->path(), type);
    }
}

int RemoveRegularFiles(const std::string& folder,
                       const std::function<bool(std::string_view)>& chosen) {
    int removed = 0;
    ForEachEntry(folder, [&](const fs::path& path, fs::file_type type) {
        if (type != fs::file_type::regular || !chosen(path.filename().string())) return;
        if (unlink(path.c_str()) == 0) ++removed;
    });
    return removed;
}

// Where the folder's symbolic links lead.
std::vector<std::string> LinkTargets(const std::string& folder) {
    std::vector<std::string> targets;
    ForEachEntry(folder, [&targets](const fs::path& path, fs::file_type type) {
        std::string target;
        std::string error;
        if (type == fs::file_type::symlink && FollowLinks(path.string(), target, error))
            targets.push_back(target);
    });
    return targets;
}

}  // namespace

void InjectAtomicWriteFault(size_t bytes, int code) {
    InjectedFault() = WriteFault{bytes, code};
}

void ClearAtomicWriteFault() {
    InjectedFault() = WriteFault{};
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         unsigned mode, FileSync sync) {
    std::string target;
    if (!ReplaceableTarget(path, target, error)) return false;
    // The temporary file sits beside the target, on its file system, so the rename is atomic.
    std::string temp = target + std::string(kTempMark) + std::string(kTempRandomLength, 'X');
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = FileErrorText(errno, target);
        return false;
    }
    if (!FillAndClose(fd, target, bytes, mode, sync, error)) {
        unlink(temp.c_str());
        return false;
    }
    return RenameIntoPlace(temp, target, error, sync);
}

bool SyncWrittenFile(const std::string& path, std::string& error) {
    std::string target;
    if (!FollowLinks(path, target, error)) return false;
    // Only a regular file: whatever the user has put in its place since is not waited on.
    const int fd = OpenRegularFile(target, error);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    if (!synced) error = FileErrorText(errno, path);
    close(fd);
    return synced && SyncFolder(FolderOf(target), error);
}

bool RemoveFileUnlessProtected(const std::string& path, std::string& error) {
    std::string target;
    if (!ReplaceableTarget(path, target, error)) return false;
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    error = FileErrorText(errno, path);
    return false;
}

std::string MakeTemporaryBeside(const std::string& path, std::string& error) {
    std::string target;
    if (!ReplaceableTarget(path, target, error)) return {};
    // The file stays its writer's own (mkstemp's 0600) while it fills: it takes the bits of
    // the file it replaces only when it is put in place.
    std::string temp = target + std::string(kTempMark) + std::string(kTempRandomLength, 'X');
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = FileErrorText(errno, target);
        return {};
    }
    close(fd);
    return temp;
}

bool CommitTemporary(const std::string& temp, const std::string& path, std::string& error) {
    std::string target;
    // The target is asked again: the user may have protected it while the file was filling.
    if (!ReplaceableTarget(path, target, error)) {
        unlink(temp.c_str());
        return false;
    }
    const int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && SettleTemporary(fd, target, kNewFileMode) && fsync(fd) == 0;
    if (!synced) error = FileErrorText(errno, path);
    if (fd >= 0) close(fd);
    if (!synced) {
        unlink(temp.c_str());
        return false;
    }
    return RenameIntoPlace(temp, target, error);
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
    int removed = RemoveRegularFiles(folder, HasTemporarySuffix);
    // Beside a link's target only that target's own temporaries go: the folder may be the
    // user's, with other programs' files in it.
    for (const std::string& target : LinkTargets(folder)) {
        const std::string base = NameOf(target);
        removed += RemoveRegularFiles(
            FolderOf(target), [&base](std::string_view name) { return IsTemporaryOf(name, base); });
    }
    return removed;
}

int RemoveStaleTemporariesOf(const std::string& path) {
    const std::string base = NameOf(path);
    return RemoveRegularFiles(FolderOf(path),
                              [&base](std::string_view name) { return IsTemporaryOf(name, base); });
}

int OpenRegularFile(const std::string& path, std::string& error) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = FileErrorText(errno, path);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = kErrPathFileAccess;
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error) {
    const int fd = OpenRegularFile(path, error);
    if (fd < 0) return false;
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = FileErrorText(errno, path);
            close(fd);
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    bytes = std::move(out);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::string error;
    return ReadRegularFile(path, bytes, error);
}

// Moves what path names to backup unless backup exists: false with EEXIST when it does.
bool MoveToFreeName(const std::string& path, const std::string& backup) {
    return renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0;
}

std::string KeepUnderFreeName(const std::string& path, std::string& error) {
    struct stat st {};
    const bool regular = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string bytes;
    if (regular && !ReadRegularFile(path, bytes, error)) return {};
    for (int n = 1; n <= kMaxBackups; ++n) {
        const std::string name = NameOf(path) + ".bak" + (n == 1 ? "" : std::to_string(n));
        const std::string backup = FolderOf(path) + name;
        if (!regular) {
            if (MoveToFreeName(path, backup)) return name;
            if (errno == EEXIST) continue;
            error = FileErrorText(errno, path);
            return {};
        }
        // The name is claimed before it is written, so no backup is ever replaced.
        const int fd = open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = FileErrorText(errno, backup);
            return {};
        }
        GiveToFolderOwner(fd, backup);
        close(fd);
        if (!WriteFileAtomically(backup, bytes, error)) {
            unlink(backup.c_str());
            return {};
        }
        return name;
    }
    error = FileErrorText(EEXIST, path);
    return {};
}

std::string KeptFileNote(const std::string& path, const std::string& keptName) {
    return "読めなかった「" + NameOf(path) + "」を「" + keptName + "」として残しました。";
}

std::string SetAsideIfNotRegular(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    std::string error;
    const std::string kept = KeepUnderFreeName(path, error);
    return "\r\n" + (kept.empty() ? error : KeptFileNote(path, kept));
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && ReadOnlyFile(path, st);
}

void GiveToFolderOwner(int fd, const std::string& path) {
    struct stat folder {};
    if (OtherOwnersFolder(FolderOf(path), folder) &&
        fchown(fd, folder.st_uid, folder.st_gid) != 0) {
        // Only root may give a file away: anyone else's file stays theirs.
    }
}

bool MakeFolders(const std::string& folder, std::string& error) {
    int failure = 0;
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0777) == 0) {
            const int fd = open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                GiveToFolderOwner(fd, part);
                close(fd);
            }
        } else if (errno != EEXIST) {
            failure = errno;
        }
        if (end == std::string::npos || end + 1 == folder.size()) break;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        error = FileErrorText(failure != 0 ? failure : errno, folder);
        return false;
    }
    if (S_ISDIR(st.st_mode)) return true;
    error = FileErrorText(ENOTDIR, folder);
    return false;
}
