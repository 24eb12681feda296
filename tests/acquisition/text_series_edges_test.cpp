// ctest-labels: textseries edges
// A text file of gigabytes without a line end answers at once: how far back the reader
// looks for line ends is bounded, so such a file reads as invalid lines after reading a
// small part of it. The bytes read are taken from the kernel's count for this process.
// A line past that bound is one invalid line, and the lines before it, the price step
// among them, are read from the start of the file.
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

// head, then holes up to `holes` bytes, then tail: the holes read as zero bytes, no line
// end among them, and take no disk space.
void MakeSparseFile(const std::string& path, const std::string& tail, const std::string& head = "",
                    off_t holes = kSparseBytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(ftruncate(fd, holes), 0);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), holes), static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(close(fd), 0);
}

std::string Bars(int first, int count, const char* lineEnd = "\n") {
    std::string bars;
    for (int i = first; i < first + count; ++i)
        bars += "1301,2024/01/04,100,110,90," + std::to_string(i) + ",5000" + lineEnd;
    return bars;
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

TEST(TextSeriesEdges, ALinePastTheBoundIsOneInvalidLineAndTheFirstLineIsReadFromTheStart) {
    // A little more than the bound back from the end, so that the long line reaches past it.
    constexpr off_t kLongLine = (off_t{64} << 20) + (off_t{1} << 20);
    struct Case {
        const char* what;
        const char* name;
        std::string head;  // before the long line
        std::string tail;  // after it
        double tick;
        size_t points;
        int32_t invalid;
        double lastClose;
    };
    const Case cases[] = {
        {"price step, long line, two bars", "為替.txt", "0.01\n", "\n" + Bars(1, 2), 0.01, 2, 1, 2},
        {"the same with CR LF", "為替.txt", "0.01\r\n", "\r\n" + Bars(1, 2, "\r\n"), 0.01, 2, 1, 2},
        {"the same with CR", "為替.txt", "0.01\r", "\r" + Bars(1, 2, "\r"), 0.01, 2, 1, 2},
        {"price step and a bar before the long line", "為替.txt", "0.01\n" + Bars(1, 1),
         "\n" + Bars(2, 1), 0.01, 2, 1, 2},
        {"the long line is the price step line", "為替.txt", "", "\n" + Bars(1, 2), 0, 2, 0, 2},
        {"two bars before the long line, one after", "plain.txt", Bars(1, 2), "\n" + Bars(3, 1), 0,
         3, 1, 3},
        {"more bars before the long line than the window takes", "plain.txt", Bars(1, 1600),
         "\n" + Bars(1601, 1), 0, 1499, 1, 1601},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAppFolder folder;
        const std::string path = folder.File(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeSparseFile(path, c.tail, c.head, kLongLine));
        const TextSeries series = ReadTextSeries(path, c.name);
        EXPECT_TRUE(series.ok);
        EXPECT_EQ(series.tick, c.tick);
        EXPECT_EQ(series.points.size(), c.points);
        EXPECT_EQ(series.invalidLines, c.invalid);
        if (!series.points.empty()) {
            EXPECT_EQ(series.points.back().Close, c.lastClose);
        }
    }
}
