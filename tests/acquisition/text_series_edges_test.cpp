// ctest-labels: textseries edges
// A text file of gigabytes without a line end answers at once: how far back the reader
// looks for line ends is bounded, so such a file reads as invalid lines after reading a
// small part of it. The bytes read are taken from the kernel's count for this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "acquisition/text_series.h"
#include "support/temp_folder.h"

namespace {

constexpr off_t kSparseBytes = off_t{4} << 30;     // 4 GiB of holes: no disk space taken
constexpr uint64_t kMostBytesRead = 256ull << 20;  // a sixteenth of the file

// The bytes this process has read so far through read(2) and its kin.
uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    for (uint64_t value = 0; io >> key >> value;)
        if (key == "rchar:") return value;
    return 0;
}

void MakeSparseFile(const std::string& path, const std::string& tail) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kSparseBytes), 0);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), kSparseBytes),
              static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(close(fd), 0);
}

}  // namespace

TEST(TextSeriesEdges, GigabytesWithoutALineEndReadAsInvalidLinesFromASmallPart) {
    if (BytesRead() == 0) GTEST_SKIP() << "the kernel keeps no count of the bytes read";
    struct Case {
        const char* what;
        std::string tail;  // written after the holes
        size_t points;
        int32_t invalid;
    };
    const Case cases[] = {
        {"no line end at all", "", 0, 1},
        {"two bars after the long line",
         "\n1301,2024/01/04,100,110,90,105,5000\n1301,2024/01/05,101,111,91,106,6000\n", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAppFolder folder;
        const std::string path = folder.File("sparse.txt");
        ASSERT_NO_FATAL_FAILURE(MakeSparseFile(path, c.tail));
        const uint64_t before = BytesRead();
        const TextSeries series = ReadTextSeries(path, "sparse.txt");
        const uint64_t read = BytesRead() - before;
        EXPECT_TRUE(series.ok);
        EXPECT_EQ(series.points.size(), c.points);
        EXPECT_EQ(series.invalidLines, c.invalid);
        EXPECT_LT(read, kMostBytesRead);
    }
}
