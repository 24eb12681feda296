#pragma once
// Folders of one running kabuto-install command's own: the private folders where its undo keeps
// what it replaces, and its runtime folder. Each is locked for as long as the command runs, so
// that another command tells a folder a killed command left (no lock held: the system let go of
// it with the process) from one a running command still uses.
#include <string>

class LockedFolder {
  public:
    LockedFolder() = default;
    ~LockedFolder();
    LockedFolder(LockedFolder&& other) noexcept;
    LockedFolder& operator=(LockedFolder&& other) noexcept;
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    // A new folder named from pattern (a path ending with "XXXXXX"), locked; with
    // toFolderOwner, one that root makes in another user's folder is that user's, as every file
    // root makes there. Not held, with the reason in error, when it cannot be made.
    static LockedFolder Make(const std::string& pattern, std::string& error,
                             bool toFolderOwner = false);
    // The folder locked, when no running command holds it; not held otherwise.
    static LockedFolder TakeLeft(const std::string& folder);

    bool Held() const { return fd_ >= 0; }
    // The folder's path, ending with "/".
    const std::string& Path() const { return path_; }
    // Writes the folder's entries to the disk: a rename into or out of it survives a power cut.
    void Sync() const;
    // Removes the folder with everything in it, the file named last (when given) after every
    // other, and lets go of it.
    void Remove(const char* last = nullptr);

  private:
    LockedFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    void Release();

    std::string path_;
    int fd_ = -1;
};

// Whether the folder holds nothing at all.
bool FolderIsEmpty(const std::string& folder);
