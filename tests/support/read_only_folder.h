#pragma once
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
