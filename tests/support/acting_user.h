#pragma once
// A user other than root, as the tests (run as root) need one: "nobody" on Debian, who owns no
// file of the test unless the test gives it one.
#include <sys/types.h>

#include <string>

inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;

// Gives path (a file, a folder or a link itself) to the other user; false when it cannot.
bool GiveToOtherUser(const std::string& path);
// The owner and group of what path names, as "uid:gid" (a link itself, not its target).
std::string OwnerOf(const std::string& path);
// What under folder (ending with "/") belongs to root, as paths below it, one to a line.
std::string RootsPathsUnder(const std::string& folder);
inline std::string OtherUser() {
    return std::to_string(kOtherUid) + ":" + std::to_string(kOtherGid);
}

// While an ActingUser lives, the calling thread reaches files as the other user does: its
// file-system user and group are the other user's, and with them root's power over files is
// given up. Only the calling thread is affected; it is root again when the object ends.
class ActingUser {
  public:
    ActingUser();
    ~ActingUser();
    ActingUser(const ActingUser&) = delete;
    ActingUser& operator=(const ActingUser&) = delete;
};
