#include "platform/file_ends.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <iterator>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "platform/run_time_errors.h"

namespace {

constexpr size_t kChunk = 65536;

// Random access to a file's bytes through one cached chunk; a failed read throws its
// description.
class ChunkReader {
  public:
    ChunkReader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    // The byte at offset, the chunk that ends there read when it is not cached: the reader
    // walks backwards.
    char At(off_t offset) {
        if (offset < start_ || offset >= start_ + static_cast<off_t>(cache_.size())) {
            const off_t from = std::max<off_t>(0, offset + 1 - static_cast<off_t>(kChunk));
            cache_ = Read(from, static_cast<size_t>(offset + 1 - from));
            start_ = from;
            if (cache_.size() != static_cast<size_t>(offset + 1 - from))
                throw std::runtime_error(FileErrorText(EIO, path_));
        }
        return cache_[static_cast<size_t>(offset - start_)];
    }

    // Up to size bytes from offset: fewer only at the end of the file.
    std::string Read(off_t offset, size_t size) {
        std::string bytes(size, '\0');
        size_t done = 0;
        while (done < size) {
            const ssize_t n =
                pread(fd_, bytes.data() + done, size - done, offset + static_cast<off_t>(done));
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error(FileErrorText(errno, path_));
            }
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
        return bytes;
    }

  private:
    int fd_;
    std::string path_;
    std::string cache_;
    off_t start_ = 0;
};

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

FileLine LineAt(ChunkReader& reader, off_t begin, off_t end, size_t maxLineBytes) {
    const auto length = static_cast<size_t>(end - begin);
    return {reader.Read(begin, std::min(length, maxLineBytes)), length > maxLineBytes};
}

// One more byte of a line read forwards: kept up to the limit, beyond it the line is cut.
void Extend(FileLine& line, char c, size_t maxLineBytes) {
    if (line.Bytes.size() < maxLineBytes) {
        line.Bytes.push_back(c);
    } else {
        line.Cut = true;
    }
}

// The lines at the start of a file, read forwards no further than a reach.
struct HeadLines {
    FileLine First;             // the first line; when no line ends before the reach, its start
    std::deque<FileLine> Kept;  // the last lines that end before the reach, at most the keep asked
    size_t Ended = 0;           // how many lines end before the reach
    off_t OpenStart = 0;        // where the line still open at the reach begins
};

HeadLines ReadHead(ChunkReader& reader, off_t reach, size_t keep, size_t maxLineBytes) {
    HeadLines head;
    FileLine line;
    bool afterCr = false;
    for (off_t at = 0; at < reach;) {
        const std::string chunk =
            reader.Read(at, static_cast<size_t>(std::min<off_t>(kChunk, reach - at)));
        if (chunk.empty()) break;
        for (size_t i = 0; i < chunk.size(); ++i) {
            const char c = chunk[i];
            const bool secondOfCrLf = afterCr && c == '\n';
            afterCr = c == '\r';
            if (secondOfCrLf) {
                head.OpenStart = at + static_cast<off_t>(i) + 1;
            } else if (!IsLineEnd(c)) {
                Extend(line, c, maxLineBytes);
            } else {
                if (head.Ended++ == 0) head.First = line;
                head.Kept.push_back(std::move(line));
                if (head.Kept.size() > keep) head.Kept.pop_front();
                line = {};
                head.OpenStart = at + static_cast<off_t>(i) + 1;
            }
        }
        at += static_cast<off_t>(chunk.size());
    }
    if (head.Ended == 0) head.First = std::move(line);
    return head;
}

// The line that ends at `end` reaches further back than line ends are looked for. The lines
// before it are read forwards from the start of the file, no further than that bound, and
// whatever lies between is taken as part of the long line. `back` holds the lines after it,
// last first.
void JoinHead(ChunkReader& reader, off_t lowest, off_t end, size_t count, size_t maxLineBytes,
              std::vector<FileLine>& back, FileEnds& ends) {
    const size_t keep = count - back.size() - 1;
    const off_t reach = std::min(lowest, static_cast<off_t>(kLineEndScanBytes));
    HeadLines head = ReadHead(reader, reach, keep, maxLineBytes);
    if (head.Ended == 0) {
        back.push_back(LineAt(reader, 0, end, maxLineBytes));
        ends.Whole = true;
        return;
    }
    back.push_back(LineAt(reader, head.OpenStart, end, maxLineBytes));
    back.insert(back.end(), std::make_move_iterator(head.Kept.rbegin()),
                std::make_move_iterator(head.Kept.rend()));
    ends.Whole = head.Ended <= keep;
}

void ReadEnds(ChunkReader& reader, off_t size, size_t count, size_t maxLineBytes, FileEnds& ends) {
    if (size == 0) {
        ends.Whole = true;
        return;
    }
    off_t end = size;
    if (reader.At(end - 1) == '\n') {
        --end;
        if (end > 0 && reader.At(end - 1) == '\r') --end;
    } else if (reader.At(end - 1) == '\r') {
        --end;
    }
    const off_t scanned = static_cast<off_t>(kLineEndScanBytes);
    const off_t lowest = size > scanned ? size - scanned : 0;
    std::vector<FileLine> back;  // last first
    while (back.size() < count) {
        off_t at = end - 1;
        while (at >= lowest && !IsLineEnd(reader.At(at))) --at;
        if (at < 0) {
            back.push_back(LineAt(reader, 0, end, maxLineBytes));
            ends.Whole = true;
            break;
        }
        if (at < lowest) {
            JoinHead(reader, lowest, end, count, maxLineBytes, back, ends);
            break;
        }
        back.push_back(LineAt(reader, at + 1, end, maxLineBytes));
        end = at;
        if (reader.At(at) == '\n' && at > 0 && reader.At(at - 1) == '\r') end = at - 1;
    }
    ends.Last.assign(std::make_move_iterator(back.rbegin()), std::make_move_iterator(back.rend()));
    // The first line is always the one at the start of the file, read forwards when the last
    // lines do not reach it.
    ends.First =
        ends.Whole ? ends.Last.front()
                   : ReadHead(reader, static_cast<off_t>(maxLineBytes) + 1, 0, maxLineBytes).First;
}

}  // namespace

bool ReadFileEnds(const std::string& path, size_t count, size_t maxLineBytes, FileEnds& ends,
                  std::string& error) {
    ends = FileEnds{};
    const int fd = OpenRegularFile(path, error);
    if (fd < 0) return false;
    struct stat st {};
    bool read = fstat(fd, &st) == 0;
    if (!read) error = FileErrorText(errno, path);
    try {
        ChunkReader reader(fd, path);
        if (read) ReadEnds(reader, st.st_size, count, maxLineBytes, ends);
    } catch (const std::exception& failure) {
        error = ErrorDescription(failure);
        read = false;
    }
    close(fd);
    return read;
}
