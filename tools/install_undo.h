#pragma once
// What a kabuto-install command makes or replaces, noted before it does, so that a command
// that fails or is stopped leaves the folder and the server as they were before it: files it
// made go, files it replaced come back, catalogs it made are dropped, and a market it filled
// into empty tables is emptied again. Only what the command changed is undone. What it
// replaced is kept aside in a private folder beside it until the command has finished.
//
// The notes are written to a journal in a private folder of the command's folder before each
// change they cover, so that a command that a SIGKILL or a power cut ended is undone by the
// next command of the tool in that folder (Recover). The journal goes first when the command
// has finished and last when it has been undone: wherever either is cut short, the journal, or
// its absence, says what is left to do, and undoing again what was undone already changes
// nothing.
#include <string>
#include <vector>

#include "private_folder.h"

class InstallUndo {
  public:
    // The undo of command, whose journal goes into folder (absolute, ending with "/").
    InstallUndo(std::string command, std::string folder);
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
    // The command fills a market into the empty market tables of the prefix: emptied again on a
    // failure, when it put rows there.
    bool NoteMarket(const std::string& prefix, std::string& error);

    // Whether anything was noted that a failure would undo.
    bool Any() const;
    // The command succeeded: what was kept aside goes.
    void Keep();
    // The command failed: the folder and the server as they were. changed says whether the
    // command had changed anything. False with what could not be put back in error; the
    // journal then stays, and the next command tries again.
    bool PutBack(bool& changed, std::string& error);

    // A command that a kill ended before it finished, found in its folder's journal and undone;
    // or a private folder that holds files without a journal (one an earlier version of the
    // tool left), which is left as it is.
    struct Recovered {
        std::string Command;
        bool Changed = false;  // it had changed something, which is put back
        bool Done = false;     // everything is put back; else Error says what is not
        std::string Error;
        std::string Unnoted;  // the private folder without a journal
    };
    // Undoes the commands in folder that were ended before they finished, and removes what the
    // commands killed there left: not those of a command that still runs.
    static std::vector<Recovered> Recover(const std::string& folder);

  private:
    struct Entry {
        std::string Path;
        std::string Aside;  // where the file there before is kept; "" when there was none
    };
    struct Aside {
        std::string Parent;   // the folder it is beside
        std::string Path;     // its own, ending with "/"
        LockedFolder Folder;  // held while this command, or the one that undoes it, runs
    };
    // How a file there is kept aside: a second name (for a file the command replaces by a
    // rename), moved away (one it makes anew), or copied (one it changes in place).
    enum class How { Link, Move, Copy };
    bool KeepAside(const std::vector<std::string>& paths, How how, std::string& error);
    // The private folder beside path where what it replaces is kept, made at first use.
    bool AsideFolder(const std::string& path, std::string& folder, std::string& error);
    // The journal written anew, before the change it notes.
    bool WriteJournal(std::string& error);
    std::string JournalText() const;
    // The notes of a journal; false when it is not one, or names what the tool never makes.
    bool ReadJournal(const std::string& text);
    void PutBackServer(bool& changed, std::vector<std::string>& unrestored);
    void PutBackFiles(bool& changed, std::vector<std::string>& unrestored);
    // The journal removed and the private folders with it.
    void RemoveAside();
    void Forget();

    std::string command_;
    std::string folder_;
    std::string madeFolder_;    // the topmost folder the command made
    std::vector<Aside> aside_;  // the first: the one in folder_, which holds the journal
    std::vector<Entry> files_;
    std::string serverPrefix_;
    std::vector<std::string> serverCatalogsBefore_;
    std::string marketPrefix_;
};
