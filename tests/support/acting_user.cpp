#include "support/acting_user.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

bool GiveToOtherUser(const std::string& path) {
    return lchown(path.c_str(), kOtherUid, kOtherGid) == 0;
}

std::string OwnerOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "missing";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

std::string RootsPathsUnder(const std::string& folder) {
    std::string found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) == 0 && st.st_uid == 0)
            found += entry.path().string().substr(folder.size()) + "\n";
    }
    return found;
}

// setfsuid and setfsgid change the calling thread alone; leaving user 0 drops the powers that
// let root read and write past a file's bits, and coming back gives them back.
ActingUser::ActingUser() {
    setfsgid(kOtherGid);
    setfsuid(kOtherUid);
}

ActingUser::~ActingUser() {
    setfsuid(0);
    setfsgid(0);
}
