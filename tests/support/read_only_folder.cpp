/*
 * ReadOnlyFolder makes a folder read-only inside a mount namespace private to the calling thread,
 * and MovedFolder renames a folder to "<folder>.away" and back; each constructor stops at the
 * first failing step and leaves Active() false.
 */
#include "support/read_only_folder.h"

#include <sched.h>
#include <sys/mount.h>

#include <cstdio>

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) {
    if (unshare(CLONE_NEWNS) != 0) return;
    // Private propagation keeps the later binds from reaching the machine's mount namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    bound_ = folder;
    // A bind cannot be made read-only in one step, so it is remounted. bound_ is already set, so
    // the destructor still unmounts when the remount fails.
    active_ =
        mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (!bound_.empty()) umount2(bound_.c_str(), MNT_DETACH);
}

MovedFolder::MovedFolder(const std::string& folder) : folder_(folder) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    moved_ = std::rename(folder_.c_str(), (folder_ + ".away").c_str()) == 0;
}

MovedFolder::~MovedFolder() {
    if (moved_) std::rename((folder_ + ".away").c_str(), folder_.c_str());
}
