#pragma once
// What a kabuto-install command makes or replaces, noted before it does, so that a command
// that fails leaves the folder and the server as they were before it: files it made go, files
// it replaced come back, catalogs it made are dropped, and a market it filled into empty tables
// is emptied again. What it replaced is kept aside in a private folder beside it until the
// command has finished.
#include <map>
#include <string>
#include <vector>

class InstallUndo {
  public:
    InstallUndo() = default;
    InstallUndo(const InstallUndo&) = delete;
    InstallUndo& operator=(const InstallUndo&) = delete;

    // The folder the command makes when it is missing; called before it is made. On a failure
    // the folders made for it go, with everything in them.
    void NoteFolder(const std::string& folder);
    // Files the command writes whole: those there now are kept aside and come back on a failure;
    // those it makes go.
    bool KeepFiles(const std::vector<std::string>& paths, std::string& error);
    // The SQLite catalogs of the prefix, which the command makes anew: those there now are moved
    // aside, with their journals, and come back on a failure in place of the new ones.
    bool SetCatalogsAside(const std::string& prefix, std::string& error);
    // SQLite catalogs the command changes in place: a copy of each is kept, which comes back on
    // a failure. A copy that cannot be made (a full disk) is refused before anything changed.
    bool CopyCatalogs(const std::string& prefix, const std::vector<std::string>& catalogs,
                      std::string& error);
    // The PostgreSQL catalogs of the prefix that are missing now: dropped again on a failure.
    bool NoteServerCatalogs(const std::string& prefix, std::string& error);
    // The command fills a market into the empty market tables of the prefix: emptied again on
    // a failure.
    void NoteMarket(const std::string& prefix);

    // Whether anything was noted that a failure would undo.
    bool Any() const;
    // The command succeeded: what was kept aside goes.
    void Keep();
    // The command failed: the folder and the server as they were. False with what could not be
    // put back in error.
    bool PutBack(std::string& error);

  private:
    struct Entry {
        std::string Path;
        std::string Aside;  // where the file there before is kept; "" when there was none
    };
    // The private folder beside path where what it replaces is kept, made at first use.
    bool AsideFolder(const std::string& path, std::string& folder, std::string& error);
    void Note(const std::string& path, const std::string& aside);
    // How a file there is kept aside: a second name (for a file the command replaces by a
    // rename), moved away (one it makes anew), or copied (one it changes in place).
    enum class How { Link, Move, Copy };
    bool KeepAside(const std::vector<std::string>& paths, How how, std::string& error);
    void Forget();

    std::string madeFolder_;                    // the topmost folder the command made
    std::map<std::string, std::string> aside_;  // folder -> its private folder
    std::vector<Entry> files_;
    std::string serverPrefix_;
    std::vector<std::string> serverCatalogsBefore_;
    std::string marketPrefix_;
};
