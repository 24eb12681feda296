#pragma once
// Folders that refuse the program's writes, as a user meets them.
//
// A folder bound read-only onto itself in a mount namespace of the calling thread's own: a write
// into it is refused even to root, without touching the machine's mounts. Files opened for
// writing before stay writable through the mount they were opened on; what is opened or made
// by name afterwards meets the read-only folder. Threads the calling thread starts later share
// its namespace. Active() is false where the system does not allow it.
#include <string>

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const std::string& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Active() const { return active_; }

  private:
    std::string bound_;
    bool active_ = false;
};

// A folder renamed, as a user moves it away while the program runs, and put back when the
// object ends. Active() is false when it could not be moved.
class MovedFolder {
  public:
    explicit MovedFolder(const std::string& folder);
    ~MovedFolder();
    MovedFolder(const MovedFolder&) = delete;
    MovedFolder& operator=(const MovedFolder&) = delete;

    bool Active() const { return moved_; }

  private:
    std::string folder_;
    bool moved_ = false;
};
