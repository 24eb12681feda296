/*
 * Makes SQLite writes fail as they do on a full disk, and limits the size of files the process may
 * write. A VFS layer copies the default one and replaces its open, so each file it opens gets a
 * method table that passes every call to the default file. While the flag is set, writes to files
 * under the program's folder are refused with SQLITE_FULL and counted. FullDisk makes the layer
 * the default, and Fill and Free switch the flag. FileSizeLimit lowers RLIMIT_FSIZE while it
 * lives.
 */
#include "support/full_disk.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "foundation/connection_registry.h"
#include "platform/app_path.h"

namespace {

// Atomic: the analysis run's workers open catalogs on threads of their own.
std::atomic<bool> full{false};
std::atomic<int> refused{0};

// The default VFS at the moment the layer was first built; every open the layer passes on goes to
// it.
sqlite3_vfs* base = nullptr;

// A file of the layer: the methods below, then the base file system's file.
struct LayerFile {
    sqlite3_file Base;
    bool InFolder;  // a file of the program's folder
    sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LayerFile* Layer(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file);
}
sqlite3_file* Inner(sqlite3_file* file) {
    return Layer(file)->Inner();
}

int Close(sqlite3_file* file) {
    return Inner(file)->pMethods->xClose(Inner(file));
}
int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    return Inner(file)->pMethods->xRead(Inner(file), out, amount, offset);
}
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    // Files outside the program's folder are still written while full is set.
    if (Layer(file)->InFolder && full) {
        ++refused;
        return SQLITE_FULL;
    }
    return Inner(file)->pMethods->xWrite(Inner(file), data, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Inner(file)->pMethods->xTruncate(Inner(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    return Inner(file)->pMethods->xSync(Inner(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Inner(file)->pMethods->xFileSize(Inner(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return Inner(file)->pMethods->xLock(Inner(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return Inner(file)->pMethods->xUnlock(Inner(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Inner(file)->pMethods->xCheckReservedLock(Inner(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Inner(file)->pMethods->xFileControl(Inner(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return Inner(file)->pMethods->xSectorSize(Inner(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Inner(file)->pMethods->xDeviceCharacteristics(Inner(file));
}
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return Inner(file)->pMethods->xShmMap(Inner(file), page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Inner(file)->pMethods->xShmLock(Inner(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Inner(file)->pMethods->xShmBarrier(Inner(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Inner(file)->pMethods->xShmUnmap(Inner(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Inner(file)->pMethods->xFetch(Inner(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Inner(file)->pMethods->xUnfetch(Inner(file), offset, page);
}

// Every method of the Unix file system's version 3, passed on; only writes are judged.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    LayerFile* layer = Layer(file);
    // pMethods stays null until the base open succeeds, because SQLite calls xClose on a file only
    // when its open left pMethods set.
    layer->Base.pMethods = nullptr;
    const int status = base->xOpen(base, name, layer->Inner(), flags, outFlags);
    if (status != SQLITE_OK) return status;
    const std::string folder = AppPath();
    // This is a prefix match on the path. A temporary file that SQLite opens with no name is never
    // in the folder.
    layer->InFolder = name && std::strncmp(name, folder.c_str(), folder.size()) == 0;
    layer->Base.pMethods = &kMethods;
    return SQLITE_OK;
}

sqlite3_vfs& TheLayer() {
    static sqlite3_vfs layer = [] {
        // Built once, before the first registration, so base is the VFS that was the default then
        // and not the layer itself.
        base = sqlite3_vfs_find(nullptr);
        // The copy keeps the base's delete, access, path and randomness methods; only the name and
        // open change.
        sqlite3_vfs vfs = *base;
        vfs.zName = "kabuto-full-disk";
        // SQLite allocates szOsFile bytes for each file, so LayerFile comes first and the base
        // file's own bytes fill the rest of the block.
        vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + base->szOsFile;
        vfs.pNext = nullptr;
        vfs.xOpen = Open;
        return vfs;
    }();
    return layer;
}

}  // namespace

FullDisk::FullDisk() {
    // Registering with 1 makes the layer the default each time a FullDisk is made, and refused
    // restarts from 0.
    sqlite3_vfs_register(&TheLayer(), 1);
    refused = 0;
    // Open connections hold files opened before the layer was the default, so they are dropped and
    // reopen through it.
    DisconnectAllCatalogs();
}

FullDisk::~FullDisk() {
    // Only the flag is cleared; the layer stays the default and passes every call through.
    Free();
}

void FullDisk::Fill() {
    full = true;
}

void FullDisk::Free() {
    full = false;
}

int FullDisk::RefusedWrites() const {
    return refused;
}

FileSizeLimit::FileSizeLimit(size_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed, and the destructor puts back the old soft value.
    previous_ = limit.rlim_cur;
    // Past the limit the system would end the process; ignored, the write fails instead.
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousSignal_);
}
