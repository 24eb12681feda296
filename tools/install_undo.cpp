#include "install_undo.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/connection_registry.h"
#include "foundation/state.h"
#include "install_stop.h"
#include "installation.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "platform/folder_lock.h"
#include "server_lock.h"

namespace {

// A SQLite catalog's file and the files the engine keeps beside it: a journal left by a write
// that did not finish belongs to its catalog and goes or comes back with it.
constexpr const char* kCatalogFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

// The private folders beside what the command changes: the name the next command, and the
// program's start, know them by.
constexpr const char* kAsidePrefix = kInstallAsidePrefix;
constexpr const char* kJournalName = kInstallJournalName;
// What the journal becomes when the command has finished or been undone: what is left in its
// folder is to go.
constexpr const char* kDoneName = "done";
// The journal's first field: what reads it knows it is one, and of this form.
constexpr const char* kJournalMark = "kabuto-install journal 1";
// The journal's notes, each a tag and this many fields. "left" follows the "file" it is of.
constexpr std::pair<std::string_view, size_t> kJournalTags[] = {
    {"made", 1},   {"aside", 2},  {"file", 2},       {"left", 1},          {"server", 1},
    {"before", 1}, {"market", 1}, {"marketleft", 1}, {"marketwriting", 1}, {"marketcommit", 1},
};
// What a file that is not there is noted as.
constexpr const char* kAbsent = "absent";
// How many tenths of a second a put-back waits for a transaction of a command ended earlier to
// end on the server: the server ends it when it finds the command's connection gone.
constexpr int kEndingWaits = 100;
// Where what a command had set aside is kept when it cannot go back: beside its private
// folder, named after the command, with the private folder's six characters.
constexpr const char* kKeptPrefix = "before-";

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('/') + 1);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// What the file at path is now, as the journal notes what a command left there: "absent", or
// its inode, kind and bits, size and times of change to the nanosecond. Any write changes its
// times, a file renamed into its place has another inode, and the system alone sets the time
// its inode changed, so that a copy made to keep the times of its source still shows. A digest
// of the whole file would read a catalog of gigabytes again at each step of a command. The
// device is left out: its number may differ after the restart that follows a power cut.
std::string FileMark(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kAbsent
                                                   : "unreadable " + std::to_string(errno);
    std::string mark;
    for (const long long field :
         {static_cast<long long>(st.st_ino), static_cast<long long>(st.st_mode),
          static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
          static_cast<long long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_ctim.tv_sec),
          static_cast<long long>(st.st_ctim.tv_nsec)})
        mark += (mark.empty() ? "" : " ") + std::to_string(field);
    return mark;
}

// A folder's path written one way, ending with "/": "DIR/./" and "DIR/" are one folder.
std::string Normal(const std::string& folder) {
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    if (normal.empty() || normal.back() != '/') normal += '/';
    return normal;
}

// A file's path written one way: "DIR/./settei2.ini" and "DIR/settei2.ini" are one file, and
// the tool names it as the user would. A ".." stays: after a link it leads elsewhere than its
// text says.
std::string NormalFile(std::string path) {
    for (const std::string_view extra : {"/./", "//"})
        for (size_t at = path.find(extra); at != std::string::npos; at = path.find(extra, at))
            path.erase(at, extra.size() - 1);
    return path;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// Whether file is the one at path, or one the engine keeps beside that catalog.
bool IsFileOf(const std::string& file, const std::string& path) {
    if (!StartsWith(file, path)) return false;
    const std::string_view rest = std::string_view(file).substr(path.size());
    return std::any_of(std::begin(kCatalogFileSuffixes), std::end(kCatalogFileSuffixes),
                       [rest](const char* suffix) { return rest == suffix; });
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// What a folder holds, for the user: the names in it (a folder's ending with "/"), the first
// few of them.
std::string Holdings(const std::string& folder) {
    constexpr size_t kNamed = 8;
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
        names.push_back(entry.path().filename().string() +
                        (entry.is_directory(failed) && !entry.is_symlink(failed) ? "/" : ""));
    std::sort(names.begin(), names.end());
    const size_t more = names.size() > kNamed ? names.size() - kNamed : 0;
    names.resize(names.size() - more);
    return JoinNames(names) + (more ? " and " + std::to_string(more) + " more" : "");
}

// Each file of the catalogs, with the files beside it.
std::vector<std::string> CatalogFiles(const std::string& prefix,
                                      const std::vector<std::string>& catalogs) {
    std::vector<std::string> files;
    for (const std::string& catalog : catalogs)
        for (const char* suffix : kCatalogFileSuffixes)
            files.push_back(SqliteCatalogFile(prefix, catalog) + suffix);
    return files;
}

std::string Failure(const std::string& path, int code) {
    return path + ": " + FileErrorText(code, path);
}

// Writes a folder's entries to the disk: a rename into or out of it survives a power cut.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A copy of path at copy, whole or not at all: made under another name, written to the disk,
// then renamed, so that a kill while it is made never leaves half a copy to be put back.
std::error_code CopyWhole(const std::string& path, const std::string& copy) {
    const std::string part = copy + ".part";
    std::error_code failed;
    std::filesystem::copy_file(path, part, std::filesystem::copy_options::overwrite_existing,
                               failed);
    if (!failed) {
        const int fd = open(part.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) failed.assign(errno, std::generic_category());
        // A copy that goes back in place of the file is the file's user's, as the file was.
        struct stat original {};
        if (fd >= 0 && stat(path.c_str(), &original) == 0 &&
            fchown(fd, original.st_uid, original.st_gid) != 0) {
            // Only root gives a file away; anyone else copies only their own files.
        }
        if (fd >= 0) close(fd);
    }
    if (!failed && rename(part.c_str(), copy.c_str()) != 0)
        failed.assign(errno, std::generic_category());
    if (failed) unlink(part.c_str());
    return failed;
}

// Whether two paths hold the same regular file, or the same bytes: a file the command did not
// change after all.
bool SameFile(const std::string& one, const std::string& other) {
    struct stat a {};
    struct stat b {};
    if (stat(one.c_str(), &a) != 0 || stat(other.c_str(), &b) != 0) return false;
    if (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode)) return false;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
    if (a.st_size != b.st_size) return false;
    const int fdA = open(one.c_str(), O_RDONLY | O_CLOEXEC);
    const int fdB = open(other.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fdA >= 0 && fdB >= 0;
    std::string bufferA(1 << 16, '\0');
    std::string bufferB(1 << 16, '\0');
    while (same) {
        const ssize_t gotA = read(fdA, bufferA.data(), bufferA.size());
        const ssize_t gotB = gotA > 0 ? read(fdB, bufferB.data(), static_cast<size_t>(gotA)) : 0;
        if (gotA <= 0) {
            same = gotA == 0;
            break;
        }
        same = gotB == gotA && bufferA.compare(0, static_cast<size_t>(gotA), bufferB, 0,
                                               static_cast<size_t>(gotB)) == 0;
    }
    if (fdA >= 0) close(fdA);
    if (fdB >= 0) close(fdB);
    return same;
}

}  // namespace

InstallUndo::InstallUndo(std::string command, std::string folder)
    : command_(std::move(command)), folder_(Normal(folder)) {}

void InstallUndo::NoteFolder(const std::string& folder) {
    std::string at = folder;
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    std::string top;
    while (at.size() > 1 && !Exists(at)) {
        top = at;
        at = at.substr(0, std::max<size_t>(at.find_last_of('/'), 1));
    }
    madeFolder_ = top;
}

bool InstallUndo::AsideFolder(const std::string& path, std::string& folder, std::string& error) {
    const std::string parent = Normal(FolderOf(path));
    for (const Aside& aside : aside_) {
        if (aside.Parent != parent) continue;
        folder = aside.Path;
        return true;
    }
    // Root's private folder in another user's folder is that user's, as every file root makes
    // there: the user's program sees the journal of a command of root's that a kill ended, and
    // the user's next command puts back what it changed.
    LockedFolder made = LockedFolder::Make(parent + kAsidePrefix + "XXXXXX", error, true);
    if (!made.Held()) return false;
    folder = made.Path();
    aside_.push_back({parent, folder, std::move(made)});
    return true;
}

std::string InstallUndo::JournalText() const {
    std::string text;
    const auto add = [&text](std::initializer_list<std::string_view> fields) {
        for (const std::string_view field : fields) {
            text += field;
            text += '\0';
        }
    };
    add({kJournalMark, command_});
    if (!madeFolder_.empty()) add({"made", madeFolder_});
    for (const Aside& aside : aside_) add({"aside", aside.Parent, aside.Path});
    for (const Entry& entry : files_) {
        add({"file", entry.Path, entry.Aside});
        if (!entry.Left.empty()) add({"left", entry.Left});
    }
    if (!serverPrefix_.empty()) {
        add({"server", serverPrefix_});
        for (const std::string& catalog : serverCatalogsBefore_) add({"before", catalog});
    }
    if (!marketPrefix_.empty()) add({"market", marketPrefix_});
    if (!marketLeft_.empty()) add({"marketleft", marketLeft_});
    if (marketWriting_) add({"marketwriting", "1"});
    for (const std::string& id : marketCommits_) add({"marketcommit", id});
    add({"end"});
    return text;
}

bool InstallUndo::WriteJournal(std::string& error) {
    // The journal lives in the private folder of the command's own folder, where the next
    // command there looks for it.
    std::string home;
    if (!AsideFolder(folder_ + kJournalName, home, error)) return false;
    // It names the connection, credentials included, as "settei2.ini" does.
    return WriteFileAtomically(home + kJournalName, JournalText(), error, 0600);
}

bool InstallUndo::ReadJournal(const std::string& text) {
    std::vector<std::string> fields;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\0', at);
        if (end == std::string::npos) return false;
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 3 || fields[0] != kJournalMark || fields.back() != "end") return false;
    command_ = fields[1];
    for (size_t i = 2; i + 1 < fields.size();) {
        const std::string& tag = fields[i];
        const auto known = std::find_if(std::begin(kJournalTags), std::end(kJournalTags),
                                        [&tag](const auto& known) { return tag == known.first; });
        if (known == std::end(kJournalTags) || i + known->second + 1 >= fields.size()) return false;
        const std::string& first = fields[i + 1];
        const std::string& second = fields[i + known->second];
        if (tag == "made") madeFolder_ = first;
        if (tag == "aside") aside_.push_back({first, second, LockedFolder()});
        if (tag == "file") files_.push_back({first, second, ""});
        if (tag == "left") {
            if (files_.empty()) return false;
            files_.back().Left = first;
        }
        if (tag == "server") serverPrefix_ = first;
        if (tag == "before") serverCatalogsBefore_.push_back(first);
        if (tag == "market") marketPrefix_ = first;
        if (tag == "marketleft") marketLeft_ = first;
        if (tag == "marketwriting") marketWriting_ = true;
        if (tag == "marketcommit") marketCommits_.push_back(first);
        i += known->second + 1;
    }
    // What a put-back removes lies where the command put it: the folder it made holds the
    // command's folder, each private folder is one of the tool's beside its parent, and each
    // file kept aside is in one of them.
    if (!madeFolder_.empty() && !StartsWith(folder_, Normal(madeFolder_))) return false;
    const auto placed = [](const Aside& aside) {
        return aside.Path.size() > aside.Parent.size() && aside.Path.back() == '/' &&
               StartsWith(aside.Path, aside.Parent + kAsidePrefix) &&
               aside.Path.find('/', aside.Parent.size()) == aside.Path.size() - 1;
    };
    if (!std::all_of(aside_.begin(), aside_.end(), placed)) return false;
    return std::all_of(files_.begin(), files_.end(), [this](const Entry& entry) {
        return entry.Aside.empty() ||
               std::any_of(aside_.begin(), aside_.end(), [&entry](const Aside& aside) {
                   return FolderOf(entry.Aside) == aside.Path;
               });
    });
}

bool InstallUndo::KeepAside(const std::vector<std::string>& paths, How how, std::string& error) {
    // Each file is noted in the journal before it is touched: one the journal names whose
    // copy is not there was never set aside.
    const size_t noted = files_.size();
    for (const std::string& named : paths) {
        const std::string path = NormalFile(named);
        std::string folder;
        if (Exists(path) && !AsideFolder(path, folder, error)) return false;
        files_.push_back({path, folder.empty() ? "" : folder + NameOf(path), ""});
    }
    if (!WriteJournal(error)) {
        files_.resize(noted);
        return false;
    }
    for (size_t i = noted; i < files_.size(); ++i) {
        const Entry& entry = files_[i];
        if (entry.Aside.empty()) continue;
        std::error_code failed;
        if (how == How::Move) {
            if (rename(entry.Path.c_str(), entry.Aside.c_str()) != 0)
                failed.assign(errno, std::generic_category());
        } else if (how == How::Copy || link(entry.Path.c_str(), entry.Aside.c_str()) != 0) {
            failed = CopyWhole(entry.Path, entry.Aside);
        }
        if (failed) {
            error = Failure(entry.Path, failed.value());
            return false;
        }
    }
    for (const Aside& aside : aside_) {
        aside.Folder.Sync();
        SyncFolder(aside.Parent);
    }
    // What the command leaves there until it writes them: the files, or their absence.
    return Written(error);
}

bool InstallUndo::Writing(const std::vector<std::string>& paths, std::string& error, bool market) {
    bool any = false;
    if (market && !marketPrefix_.empty() && !marketWriting_) {
        marketWriting_ = true;
        marketCommits_.clear();
        any = true;
    }
    for (Entry& entry : files_) {
        if (entry.Left.empty() ||
            std::none_of(paths.begin(), paths.end(), [&entry](const std::string& path) {
                return IsFileOf(entry.Path, NormalFile(path));
            }))
            continue;
        entry.Left.clear();
        any = true;
    }
    return !any || WriteJournal(error);
}

bool InstallUndo::Written(std::string& error) {
    bool any = false;
    for (Entry& entry : files_) {
        if (!entry.Left.empty()) continue;
        entry.Left = FileMark(entry.Path);
        any = true;
    }
    if (!marketPrefix_.empty() && (marketWriting_ || marketLeft_.empty())) {
        if (!MarketMark(marketPrefix_, marketLeft_, error)) return false;
        marketWriting_ = false;
        marketCommits_.clear();
        any = true;
    }
    return !any || WriteJournal(error);
}

bool InstallUndo::KeepFiles(const std::vector<std::string>& paths, std::string& error) {
    // The command replaces each file whole, by a rename: a second name keeps the old one.
    return KeepAside(paths, How::Link, error);
}

bool InstallUndo::SetCatalogsAside(const std::string& prefix, std::string& error) {
    // The tool's own connections would follow the files aside.
    DisconnectAllCatalogs();
    return KeepAside(CatalogFiles(prefix, InstallationCatalogs()), How::Move, error);
}

bool InstallUndo::CopyCatalogs(const std::string& prefix, const std::vector<std::string>& catalogs,
                               std::string& error) {
    // A copy of a catalog the tool has open inside no transaction is the catalog as it is.
    DisconnectAllCatalogs();
    return KeepAside(CatalogFiles(prefix, catalogs), How::Copy, error);
}

bool InstallUndo::NoteServerCatalogs(const std::string& prefix, std::string& error) {
    serverCatalogsBefore_.clear();
    if (!FindInstallationCatalogs(prefix, serverCatalogsBefore_, error)) return false;
    serverPrefix_ = prefix;
    return WriteJournal(error);
}

bool InstallUndo::NoteMarket(const std::string& prefix, std::string& error) {
    marketPrefix_ = prefix;
    marketLeft_.clear();
    return Written(error);
}

bool InstallUndo::NoteMarketCommits(const std::vector<std::string>& ids, std::string& error) {
    if (ids.empty()) return true;
    marketCommits_.insert(marketCommits_.end(), ids.begin(), ids.end());
    return WriteJournal(error);
}

bool InstallUndo::Any() const {
    return (!madeFolder_.empty() && Exists(madeFolder_)) || !aside_.empty() || !files_.empty() ||
           !serverPrefix_.empty() || !marketPrefix_.empty();
}

void InstallUndo::Keep() {
    RemoveAside();
    Forget();
}

void InstallUndo::RemoveAside() {
    // The journal becomes the mark of a finished command first: from then on the private
    // folders hold nothing to put back. The mark goes last.
    for (const Aside& aside : aside_) {
        if (aside.Parent != folder_) continue;
        rename((aside.Path + kJournalName).c_str(), (aside.Path + kDoneName).c_str());
        aside.Folder.Sync();
    }
    for (Aside& aside : aside_) aside.Folder.Remove(kDoneName);
}

void InstallUndo::Forget() {
    madeFolder_.clear();
    aside_.clear();
    files_.clear();
    serverPrefix_.clear();
    serverCatalogsBefore_.clear();
    marketPrefix_.clear();
    marketLeft_.clear();
    marketWriting_ = false;
    marketCommits_.clear();
    marketLeftNothing_ = false;
}

void InstallUndo::PutBackServer(bool& changed, std::vector<std::string>& unrestored) {
    // The market tables were empty before the command: rows there now are its own, unless it
    // had committed none.
    if (!marketPrefix_.empty() && !marketLeftNothing_) {
        int64_t issues = 0;
        int64_t rows = 0;
        std::string failed;
        if (!CountMarketRows(marketPrefix_, issues, rows, failed)) {
            unrestored.push_back("the market tables could not be read: " + failed);
        } else if (rows > 0) {
            changed = true;
            if (!EmptyMarketTables(marketPrefix_, failed))
                unrestored.push_back("the market tables could not be emptied: " + failed);
        }
    }
    if (!serverPrefix_.empty()) {
        std::vector<std::string> present;
        std::string failed;
        if (!FindInstallationCatalogs(serverPrefix_, present, failed)) {
            unrestored.push_back("the catalogs on the server could not be listed: " + failed);
            return;
        }
        for (const std::string& catalog : present) {
            if (std::find(serverCatalogsBefore_.begin(), serverCatalogsBefore_.end(), catalog) !=
                serverCatalogsBefore_.end())
                continue;
            changed = true;
            // The command's own hold on the catalogs may be in it: a database goes only with
            // no one connected. The hold in "postgres" keeps other commands out meanwhile.
            LetGoOfCatalogLock(catalog);
            if (!DropPostgresCatalog(serverPrefix_, catalog, failed))
                unrestored.push_back("catalog " + catalog + " could not be dropped: " + failed);
        }
    }
}

void InstallUndo::PutBackFiles(bool& changed, std::vector<std::string>& unrestored) {
    for (auto entry = files_.rbegin(); entry != files_.rend(); ++entry) {
        // A write of the command that a kill cut short left its temporary file beside it.
        RemoveStaleTemporariesOf(entry->Path);
        if (entry->Aside.empty()) {
            if (!Exists(entry->Path)) continue;
            if (unlink(entry->Path.c_str()) != 0 && errno != ENOENT)
                unrestored.push_back(Failure(entry->Path, errno));
        } else if (!Exists(entry->Aside)) {
            continue;  // never set aside, or put back already
        } else if (SameFile(entry->Path, entry->Aside)) {
            unlink(entry->Aside.c_str());
            continue;
        } else if (rename(entry->Aside.c_str(), entry->Path.c_str()) != 0) {
            unrestored.push_back(Failure(entry->Path, errno) + " (kept as " + entry->Aside + ")");
        }
        changed = true;
        PauseForTest("putting-back");
    }
    for (const Aside& aside : aside_) {
        SyncFolder(aside.Parent);
        SyncFolder(aside.Path);
    }
}

void InstallUndo::MarketChangedByOthers(std::vector<std::string>& changed,
                                        std::vector<std::string>& unrestored) {
    if (marketPrefix_.empty()) return;
    std::string failed;
    bool market = false;
    const std::string unread = "the market tables could not be read: ";
    // A market noted without a mark (by an earlier version of the tool while the market was
    // being written, or one whose mark could not be taken) holds nothing but the command's.
    if (marketLeft_.empty()) return;
    if (!marketWriting_ || !MarketMarkEmpty(marketLeft_)) {
        // The command's own analysis, under way, writes the market it filled: while the command
        // runs, what is there is its own; after it ended, anything written since it filled the
        // market may be another's, and nothing is taken out.
        if (marketWriting_ && !recovering_) return;
        if (!MarketChangedSince(marketPrefix_, marketLeft_, market, failed))
            unrestored.push_back(unread + failed);
        const std::string since =
            " (written since " + command_ + " filled it, by its " + "analysis or by another)";
        if (market) changed.push_back("the market on the server" + (marketWriting_ ? since : ""));
        return;
    }
    // Being filled: the command left what those of its transactions that committed wrote, and
    // nothing else. One ended with it may still be ending on the server.
    std::vector<std::string> committed;
    bool running = false;
    for (int wait = 0;; ++wait) {
        if (!MarketTransactionsEnded(marketPrefix_, marketCommits_, committed, running, failed)) {
            unrestored.push_back(unread + failed);
            return;
        }
        if (!running || !recovering_ || wait == kEndingWaits) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (running) {
        unrestored.push_back("a transaction of " + command_ + " still runs on the server");
        return;
    }
    if (committed.empty()) {
        marketLeftNothing_ = true;
        int64_t issues = 0;
        int64_t rows = 0;
        if (!CountMarketRows(marketPrefix_, issues, rows, failed)) {
            unrestored.push_back(unread + failed);
        } else if (rows > 0) {
            found_ = command_ + " had committed none of its rows to the market tables on the " +
                     "server, so the " + std::to_string(rows) + " rows there now are " +
                     "another's, written since, and stay";
        }
        return;
    }
    if (!MarketRowsOfOthers(marketPrefix_, committed, market, failed))
        unrestored.push_back(unread + failed);
    if (market) changed.push_back("the market on the server");
}

std::vector<std::string> InstallUndo::ChangedSince(std::vector<std::string>& unrestored) {
    std::vector<std::string> changed;
    std::string failed;
    MarketChangedByOthers(changed, unrestored);
    // A catalog the command made holds nothing but its empty tables: rows there are others'.
    std::vector<std::string> present;
    if (!serverPrefix_.empty() && !FindInstallationCatalogs(serverPrefix_, present, failed))
        unrestored.push_back("the catalogs on the server could not be listed: " + failed);
    for (const std::string& catalog : present) {
        bool holds = false;
        if (std::find(serverCatalogsBefore_.begin(), serverCatalogsBefore_.end(), catalog) !=
            serverCatalogsBefore_.end())
            continue;
        if (!CatalogHoldsRows(serverPrefix_, catalog, holds, failed))
            unrestored.push_back("catalog " + catalog + " could not be read: " + failed);
        if (holds) changed.push_back("catalog " + catalog + " on the server");
    }
    for (const Entry& entry : files_) {
        // Being written when the command ended: what is there is the command's own.
        if (entry.Left.empty()) continue;
        // Put back already, or never set aside: what is there is what was there before.
        if (!entry.Aside.empty() && !Exists(entry.Aside)) continue;
        // Gone: a put-back neither removes nor replaces anything there.
        const std::string now = FileMark(entry.Path);
        if (now != kAbsent && now != entry.Left) changed.push_back(entry.Path);
    }
    return changed;
}

void InstallUndo::KeepAllItLeft(const std::vector<std::string>& changed, std::string& left) {
    std::vector<std::string> kept;
    // The private folder with the journal goes last: until then the journal says what to do.
    std::stable_partition(aside_.begin(), aside_.end(),
                          [this](const Aside& aside) { return aside.Parent != folder_; });
    // A copy cut short is none, and one that holds the file in place is no other.
    for (const Entry& entry : files_) {
        if (entry.Aside.empty()) continue;
        unlink((entry.Aside + ".part").c_str());
        if (SameFile(entry.Path, entry.Aside)) unlink(entry.Aside.c_str());
    }
    for (Aside& aside : aside_) {
        std::string rest = aside.Path;
        bool onlyNotes = true;
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator(aside.Path, failed)) {
            const std::string name = entry.path().filename().string();
            if (name != kJournalName && name != kDoneName) onlyNotes = false;
        }
        if (onlyNotes) {
            aside.Folder.Remove(kJournalName);
            continue;
        }
        // Renamed whole, the journal with it: from then on no command takes it for one to
        // put back, and what it kept stays together, a catalog with its own journal.
        const std::string name = aside.Parent + kKeptPrefix + command_ + "-" +
                                 aside.Path.substr(aside.Parent.size() + strlen(kAsidePrefix), 6);
        if (renameat2(AT_FDCWD, aside.Path.substr(0, aside.Path.size() - 1).c_str(), AT_FDCWD,
                      name.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolder(aside.Parent);
            rest = name + "/";
        }
        unlink((rest + kJournalName).c_str());
        unlink((rest + kDoneName).c_str());
        kept.push_back(rest);
    }
    left = JoinNames(changed) + (changed.size() == 1 ? " has" : " have") + " changed since " +
           command_ + " wrote " + (changed.size() == 1 ? "it" : "them") + ", so all that " +
           command_ + " left stays as it is";
    if (!kept.empty()) left += "; what was there before it is kept in " + JoinNames(kept);
}

void InstallUndo::RemoveMadeFolders(bool& changed, std::string& left) {
    if (madeFolder_.empty() || !Exists(madeFolder_)) return;
    changed = true;
    const std::string top = Normal(madeFolder_);
    // The command's folder first, then each one above it up to the topmost the command made:
    // one that holds anything else, and those above it, stay.
    for (std::string folder = folder_; StartsWith(folder, top);
         folder = FolderOf(folder.substr(0, folder.size() - 1))) {
        if (rmdir(folder.c_str()) != 0 && errno != ENOENT) {
            left = folder + " is left, as it holds what " + command_ +
                   " did not make: " + Holdings(folder);
            return;
        }
    }
}

bool InstallUndo::PutBack(bool& changed, std::string& error, std::string& left) {
    // Every connection of the tool goes first: a database is dropped, and a file replaced,
    // only with nothing open on it.
    ResetDatabase();
    changed = false;
    left.clear();
    found_.clear();
    marketLeftNothing_ = false;
    std::vector<std::string> unrestored;
    const std::vector<std::string> changedSince = ChangedSince(unrestored);
    ResetDatabase();
    // What the command left has been taken up since: nothing is undone, nor put back over it.
    if (unrestored.empty() && !changedSince.empty()) {
        changed = true;
        KeepAllItLeft(changedSince, left);
        Forget();
        return true;
    }
    // What cannot be looked at is not undone either, until it can be.
    if (unrestored.empty()) {
        PutBackServer(changed, unrestored);
        ResetDatabase();
        PutBackFiles(changed, unrestored);
    }
    if (!unrestored.empty()) {
        // The journal stays with what could not go back: the next command tries again.
        for (const std::string& failed : unrestored) error += (error.empty() ? "" : "; ") + failed;
        return false;
    }
    RemoveAside();
    // The folder's lock is in a folder the command made: let go of it first, or that folder is
    // never empty.
    if (!madeFolder_.empty()) ReleaseFolderLock();
    RemoveMadeFolders(changed, left);
    Forget();
    return true;
}

std::vector<InstallUndo::Recovered> InstallUndo::Recover(const std::string& folder) {
    std::vector<Recovered> recovered;
    const std::vector<InstallFolder> found = InstallFoldersIn(Normal(folder));
    // Another user's stopped command is that user's to put back: this user may not read its
    // journal, nor put back what it names.
    for (const InstallFolder& stopped : StoppedInstallsIn(Normal(folder))) {
        if (stopped.Owner == geteuid()) continue;
        Recovered other;
        other.OtherUser = UserNameOf(stopped.Owner);
        other.Journal = stopped.Path;
        recovered.push_back(other);
    }
    if (!recovered.empty()) return recovered;
    for (const InstallFolder& own : found) {
        if (own.Owner != geteuid()) continue;
        LockedFolder left = LockedFolder::TakeLeft(own.Path.substr(0, own.Path.size() - 1));
        if (!left.Held()) continue;  // a command that still runs
        const std::string journal = left.Path() + kJournalName;
        // A journal being written when the kill came: the one before it holds.
        RemoveStaleTemporaryFiles(left.Path());
        if (!Exists(journal)) {
            // Before its journal the command had set nothing aside; after its mark, it had
            // finished. Anything else is not the tool's to remove.
            if (Exists(left.Path() + kDoneName) || FolderIsEmpty(left.Path())) {
                left.Remove(kDoneName);
            } else {
                Recovered unnoted;
                unnoted.Done = true;
                unnoted.Unnoted = left.Path();
                recovered.push_back(unnoted);
            }
            continue;
        }
        InstallUndo undo("", folder);
        std::string text;
        if (!ReadWholeFile(journal, text) || !undo.ReadJournal(text)) {
            Recovered unread;
            unread.Error = journal + " cannot be read";
            recovered.push_back(unread);
            continue;
        }
        undo.recovering_ = true;
        Recovered done;
        done.Command = undo.command_;
        // The put-back holds the server's catalogs as the command held them: another command
        // that works on them meanwhile would be taken for someone who wrote there since.
        const std::string server =
            undo.serverPrefix_.empty() ? undo.marketPrefix_ : undo.serverPrefix_;
        if (!server.empty()) {
            std::string failed;
            switch (TakeServerLock(server, !undo.serverPrefix_.empty(), failed)) {
                case ServerLockResult::Taken:
                    break;
                case ServerLockResult::Held:
                    done.HeldServer = server;
                    recovered.push_back(done);
                    continue;
                case ServerLockResult::Failed:
                    done.Error = "the catalogs of the server could not be locked: " + failed;
                    recovered.push_back(done);
                    continue;
            }
        }
        for (Aside& aside : undo.aside_)
            aside.Folder =
                aside.Path == left.Path() ? std::move(left) : LockedFolder::TakeLeft(aside.Path);
        done.Done = undo.PutBack(done.Changed, done.Error, done.Left);
        done.Found = undo.Found();
        ReleaseServerLock();
        recovered.push_back(done);
    }
    return recovered;
}
