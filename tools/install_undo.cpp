#include "install_undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/connection_registry.h"
#include "foundation/state.h"
#include "installation.h"
#include "platform/file_errors.h"

namespace {

// A SQLite catalog's file and the files the engine keeps beside it: a journal left by a write
// that did not finish belongs to its catalog and goes or comes back with it.
constexpr const char* kCatalogFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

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

}  // namespace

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
    const std::string parent = FolderOf(path);
    if (const auto found = aside_.find(parent); found != aside_.end()) {
        folder = found->second;
        return true;
    }
    std::string name = parent + ".kabuto-install-XXXXXX";
    if (!mkdtemp(name.data())) {
        error = Failure(parent, errno);
        return false;
    }
    folder = name + "/";
    aside_.emplace(parent, folder);
    return true;
}

void InstallUndo::Note(const std::string& path, const std::string& aside) {
    files_.push_back({path, aside});
}

bool InstallUndo::KeepAside(const std::vector<std::string>& paths, How how, std::string& error) {
    for (const std::string& path : paths) {
        if (!Exists(path)) {
            Note(path, "");
            continue;
        }
        std::string folder;
        if (!AsideFolder(path, folder, error)) return false;
        const std::string aside = folder + NameOf(path);
        std::error_code failed;
        if (how == How::Move) {
            if (rename(path.c_str(), aside.c_str()) != 0)
                failed.assign(errno, std::generic_category());
        } else if (how == How::Copy || link(path.c_str(), aside.c_str()) != 0) {
            std::filesystem::copy_file(path, aside, failed);
        }
        if (failed) {
            error = Failure(path, failed.value());
            return false;
        }
        Note(path, aside);
    }
    return true;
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
    return true;
}

void InstallUndo::NoteMarket(const std::string& prefix) {
    marketPrefix_ = prefix;
}

bool InstallUndo::Any() const {
    return (!madeFolder_.empty() && Exists(madeFolder_)) || !files_.empty() ||
           !serverPrefix_.empty() || !marketPrefix_.empty();
}

void InstallUndo::Keep() {
    for (const Entry& entry : files_)
        if (!entry.Aside.empty()) unlink(entry.Aside.c_str());
    for (const auto& [parent, folder] : aside_) rmdir(folder.c_str());
    Forget();
}

void InstallUndo::Forget() {
    madeFolder_.clear();
    aside_.clear();
    files_.clear();
    serverPrefix_.clear();
    serverCatalogsBefore_.clear();
    marketPrefix_.clear();
}

bool InstallUndo::PutBack(std::string& error) {
    // Every connection of the tool goes first: a database is dropped, and a file replaced,
    // only with nothing open on it.
    ResetDatabase();
    std::vector<std::string> unrestored;
    if (!marketPrefix_.empty()) {
        std::string failed;
        if (!EmptyMarketTables(marketPrefix_, failed))
            unrestored.push_back("the market tables could not be emptied: " + failed);
    }
    if (!serverPrefix_.empty()) {
        for (const std::string& catalog : InstallationCatalogs()) {
            if (std::find(serverCatalogsBefore_.begin(), serverCatalogsBefore_.end(), catalog) !=
                serverCatalogsBefore_.end())
                continue;
            std::string failed;
            if (!DropPostgresCatalog(serverPrefix_, catalog, failed))
                unrestored.push_back("catalog " + catalog + " could not be dropped: " + failed);
        }
    }
    ResetDatabase();
    for (auto entry = files_.rbegin(); entry != files_.rend(); ++entry) {
        if (unlink(entry->Path.c_str()) != 0 && errno != ENOENT)
            unrestored.push_back(Failure(entry->Path, errno));
        if (entry->Aside.empty()) continue;
        if (rename(entry->Aside.c_str(), entry->Path.c_str()) != 0)
            unrestored.push_back(Failure(entry->Path, errno) + " (kept as " + entry->Aside + ")");
    }
    // A folder aside that still holds a file that could not go back stays, as it is named.
    for (const auto& [parent, folder] : aside_) rmdir(folder.c_str());
    if (!madeFolder_.empty()) QDir(QString::fromStdString(madeFolder_)).removeRecursively();
    Forget();
    for (const std::string& failed : unrestored) error += (error.empty() ? "" : "; ") + failed;
    return unrestored.empty();
}
