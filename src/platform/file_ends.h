#pragma once
// The first line and the last lines of a file, read from its two ends, so that what a long
// file costs follows the lines used and not its size. Lines end at CR LF, LF or CR; a line
// end at the very end of the file closes the last line. Line ends are looked for no further
// back than kLineEndScanBytes from the end, so that gigabytes without a line end answer at
// once as one long line. The lines before such a line are read forwards from the start of
// the file, again no further than kLineEndScanBytes; what lies between is taken as part of
// the long line. The first line is always the one the file starts with.
#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t kLineEndScanBytes = size_t{64} << 20;

struct FileLine {
    std::string Bytes;  // at most the reader's line limit
    bool Cut = false;   // the line was longer than the limit
};

struct FileEnds {
    FileLine First;
    std::vector<FileLine> Last;  // in file order
    bool Whole = false;          // Last holds every line of the file, as far as looked
};

// Reads the first line and the last `count` lines of the regular file path, each kept to
// maxLineBytes. False and error when the file cannot be opened (anything but a regular
// file is refused) or read.
bool ReadFileEnds(const std::string& path, size_t count, size_t maxLineBytes, FileEnds& ends,
                  std::string& error);
