#include "support/read_only_folder.h"

#include <sched.h>
#include <sys/mount.h>

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) {
    if (unshare(CLONE_NEWNS) != 0) return;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    bound_ = folder;
    active_ =
        mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (!bound_.empty()) umount2(bound_.c_str(), MNT_DETACH);
}
