#include "private_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/file_errors.h"

namespace {

int OpenFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the folder at path is still the one open on fd: a command that removed it as left
// between its making and its locking leaves the lock on a folder that is gone.
bool StillThere(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

LockedFolder::~LockedFolder() {
    Release();
}

LockedFolder::LockedFolder(LockedFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

LockedFolder& LockedFolder::operator=(LockedFolder&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void LockedFolder::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

LockedFolder LockedFolder::Make(const std::string& pattern, std::string& error,
                                bool toFolderOwner) {
    for (;;) {
        std::string name = pattern;
        if (!mkdtemp(name.data())) {
            const std::string parent = pattern.substr(0, pattern.find_last_of('/') + 1);
            error = parent + ": " + FileErrorText(errno, parent);
            return {};
        }
        const int fd = OpenFolder(name);
        if (fd < 0) {
            error = name + ": " + FileErrorText(errno, name);
            rmdir(name.c_str());
            return {};
        }
        if (toFolderOwner) GiveToFolderOwner(fd, name);
        // Another command that found it unlocked holds it only while it looks inside.
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (StillThere(fd, name)) return {WithSlash(name), fd};
        close(fd);
    }
}

LockedFolder LockedFolder::TakeLeft(const std::string& folder) {
    const int fd = OpenFolder(folder);
    if (fd < 0) return {};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillThere(fd, folder)) {
        close(fd);
        return {};
    }
    return {WithSlash(folder), fd};
}

void LockedFolder::Sync() const {
    if (fd_ >= 0) fsync(fd_);
}

void LockedFolder::Remove(const char* last) {
    if (fd_ < 0) return;
    // The folder's own bytes: it may lie in a folder whose name is not UTF-8.
    namespace fs = std::filesystem;
    std::error_code failed;
    const std::string kept = last ? last : "";
    for (fs::directory_iterator it(path_, failed), end; !failed && it != end;
         it.increment(failed)) {
        if (it->path().filename() == kept) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    Release();
}

bool FolderIsEmpty(const std::string& folder) {
    // One that cannot be read lists nothing, as one that is empty.
    std::error_code failed;
    const bool empty = std::filesystem::is_empty(folder, failed);
    return empty || failed;
}
