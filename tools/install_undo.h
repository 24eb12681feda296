#pragma once
// What a kabuto-install command makes or replaces, noted before it does, so that a command
// that fails or is stopped leaves the folder and the server as they were before it: files it
// made go, files it replaced come back, catalogs it made are dropped, and a market it filled
// into empty tables is emptied again. Only what the command changed is undone: a folder it made
// goes only when nothing else is left in it. What it replaced is kept aside in a private folder
// beside it until the command has finished.
//
// Each file is noted with what the command left there when it last wrote it (its size, times
// and inode), or as being written. A file that someone else has changed since (the program
// used on the folder after a kill) is never put back over or removed: then nothing the command
// left is undone, since the files of an installation go together, and what it had set aside is
// kept in a folder the tool names.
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
    // each folder made for it goes, deepest first, when it is empty once the command's own
    // files have gone.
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
    // The command writes the noted files at paths (a catalog's with the files the engine keeps
    // beside it), and the noted market on the server when market says so, from now until
    // Written: a kill in between leaves them as the command's own, whatever they hold. Paths
    // not noted are no concern of the undo.
    bool Writing(const std::vector<std::string>& paths, std::string& error, bool market = false);
    // What the command has written since Writing is what it leaves there, until it writes
    // again: noted as it is now.
    bool Written(std::string& error);
    // The PostgreSQL catalogs of the prefix that are missing now: dropped again on a failure.
    bool NoteServerCatalogs(const std::string& prefix, std::string& error);
    // The command fills a market into the empty market tables of the prefix: emptied again on a
    // failure, when it put rows there and nobody has written there since it did.
    bool NoteMarket(const std::string& prefix, std::string& error);
    // The ids of the transactions that fill the market, noted before any of them commits: a
    // command ended while it fills the market left only what those of them that committed wrote.
    bool NoteMarketCommits(const std::vector<std::string>& ids, std::string& error);

    // Whether anything was noted that a failure would undo.
    bool Any() const;
    // The command succeeded: what was kept aside goes.
    void Keep();
    // The command failed: the folder and the server as they were. changed says whether the
    // command had changed anything. False with what could not be put back in error; the
    // journal then stays, and the next command tries again. left says what was found that the
    // undo leaves as it is (a folder it made that holds what it did not make, files changed
    // since the command wrote them, and where what it set aside is kept then); empty when all
    // is as it was before the command.
    bool PutBack(bool& changed, std::string& error, std::string& left);
    // What the last PutBack found of others' and left in place, though it put back all of the
    // command's (rows others wrote into a market the command had committed nothing of); empty
    // when it found nothing of the kind.
    const std::string& Found() const { return found_; }

    // A command that a kill ended before it finished, found in its folder's journal and undone;
    // or a private folder that holds files without a journal (one an earlier version of the
    // tool left), which is left as it is.
    struct Recovered {
        std::string Command;
        bool Changed = false;  // it had changed something, which is put back
        bool Done = false;     // everything is put back; else Error says what is not
        std::string Error;
        std::string Left;     // what the put-back left as it is, as PutBack says
        std::string Found;    // what it found of others' and left in place, as Found says
        std::string Unnoted;  // the private folder without a journal
        // Not put back, since another holds what it is to be put back in: the connection
        // prefix of the server whose catalogs another command holds, or the user whose stopped
        // command it is, with the private folder that holds its journal.
        std::string HeldServer;
        std::string OtherUser;
        std::string Journal;
    };
    // Undoes the commands in folder that were ended before they finished, and removes what the
    // commands killed there left: not those of a command that still runs. A put-back on a
    // server holds its catalogs as the command did. A stopped command of another user is that
    // user's to put back: while one stands, only those are returned, and nothing is done.
    static std::vector<Recovered> Recover(const std::string& folder);

  private:
    struct Entry {
        std::string Path;
        std::string Aside;  // where the file there before is kept; "" when there was none
        std::string Left;   // what the command left at Path (FileMark); "" while it writes it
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
    // What someone else changed since the command left it: files, the market on the server,
    // catalogs it made there. What cannot be looked at goes to unrestored.
    std::vector<std::string> ChangedSince(std::vector<std::string>& unrestored);
    // The market's part of it; a market that the command had committed nothing of is not to be
    // emptied, and what others wrote there is told in found_.
    void MarketChangedByOthers(std::vector<std::string>& changed,
                               std::vector<std::string>& unrestored);
    // Nothing is undone: what the command set aside is kept beside its folders, under names
    // that are told in left.
    void KeepAllItLeft(const std::vector<std::string>& changed, std::string& left);
    // The folders made for the command that are empty, deepest first; left names the one that
    // is not and what it holds.
    void RemoveMadeFolders(bool& changed, std::string& left);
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
    // What the command left there (MarketMark), or found before it wrote; and whether it writes
    // there now, since that mark, with the ids of its transactions that fill it.
    std::string marketLeft_;
    bool marketWriting_ = false;
    std::vector<std::string> marketCommits_;
    // The undo of a command ended earlier, by another process: its own transactions have ended
    // with it, and those of others may have come after.
    bool recovering_ = false;
    bool marketLeftNothing_ = false;
    std::string found_;
};
