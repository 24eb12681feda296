#pragma once
// A full disk under the SQLite catalogs, without root and on any file system: while a
// FullDisk lives and is full, every write SQLite makes to a file of the program's folder (a
// catalog, its journal) fails the way a write to a full disk fails, so the engine answers
// with its own "database or disk is full" wherever the write comes, whether or not it needs
// a new page. Reads go on as before. A page limit (max_page_count) would fail only the
// writes that grow the file, and most writes of the program fit in the pages already there.
//
//   FullDisk disk;    // before the write, outside a transaction
//   disk.Fill();      // the next write fails
//   disk.Free();      // or at the end of the object's life
#include <cstddef>
#include <string>

class FullDisk {
  public:
    // Puts the file layer in front of SQLite's own and closes the catalogs' connections,
    // so that they open again through it.
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void Fill();
    void Free();
    // Writes refused since the object was made.
    int RefusedWrites() const;
};

// A full disk for every file the process writes, as the system's file size limit gives it:
// while a FileSizeLimit lives, a write past `bytes` into any file fails with EFBIG, which the
// program tells as a full disk. For the writes that no hook of ours reaches: the printer's PDF
// file, which a library writes, and the lock file, which is written in place.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long long previous_;
    void (*previousSignal_)(int);
};

// What the close tells when a full disk kept it from writing the four text stores, the
// sign-out having been written.
inline constexpr const char* kTextStoresNotKeptOnAFullDisk =
    "終了時に次の内容を保存できませんでした。\r\n"
    "・メモ（memo.ini）\r\n"
    "・注目（chuumoku.ini）\r\n"
    "・関門（kanmon.ini）\r\n"
    "・斜線（shasen.ini）\r\n"
    "ディスクの空き容量が不足しています。\r\n"
    "保存できなかったファイルは元の内容のまま残っています。";
