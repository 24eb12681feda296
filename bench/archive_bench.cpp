// The parts of bringing a day's data in that grow with the data: the extraction of a zip
// day of the size the data server sends (about 4,000 issues a member), an LZH day, and the
// reading of a text-file series of the full 1,500-line window.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <QTemporaryDir>
#include <cstdio>

#include "acquisition/archive_extraction.h"
#include "acquisition/mail_data_window.h"
#include "acquisition/text_series.h"
#include "foundation/startup.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "support/checkout_paths.h"

namespace {

// Each member file holds this many lines, one per issue.
constexpr int kIssues = 4000;

// Returns kIssues CRLF-ended lines that share one date and the same four prices; the tag letter
// starts each code, so members built with different tags have different codes. For example, tag
// 'I' and i = 7 give "20240105,I0007,name7,100,110,90,105,7000\r\n".
std::string MemberText(char tag) {
    std::string text;
    for (int i = 0; i < kIssues; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "20240105,%c%04d,name%d,100,110,90,105,%d\r\n", tag, i, i,
                      1000 * i);
        text += line;
    }
    return text;
}

// ZIP_TRUNCATE makes each call start a fresh archive at path. libzip reads the buffers only when
// zip_close writes the archive. Because the free flag is 0, the strings stay the caller's and must
// live until then.
void MakeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries)
        zip_file_add(archive, name.c_str(),
                     zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    zip_close(archive);
}

void BM_ExtractZipDay(benchmark::State& state) {
    QTemporaryDir folder;
    // The temporary folder becomes the application path before the mail-data folder is made and
    // its path set, so the archives below are written inside it.
    SetAppPath(folder.path().toStdString() + "/");
    MakeMailDataFolder();
    SetMailDataPath();
    const std::string d = MemberText('d'), i = MemberText('I'), s = MemberText('S');
    MakeZip(MailDataFolder() + "20240105.zip", {{"20240105.txt", d}});
    MakeZip(MailDataFolder() + "I20240105.zip", {{"I20240105.txt", i}});
    MakeZip(MailDataFolder() + "S20240105.zip",
            {{"S20240105.txt", s}, {"B20240105.txt", s}, {"R20240105.txt", s}});
    for (auto _ : state) {
        ImportMembers members;
        benchmark::DoNotOptimize(ExtractZipSet("20240105", members));
        // Deleting the extracted files after each pass means every iteration extracts into the
        // same folder state.
        DeleteImportWorkFiles(WorkFiles::Extracted, members);
    }
}
BENCHMARK(BM_ExtractZipDay)->Unit(benchmark::kMillisecond);

void BM_ExtractLzhDay(benchmark::State& state) {
    QTemporaryDir folder;
    SetAppPath(folder.path().toStdString() + "/");
    // The LZH day is a fixture from the source tree rather than an archive built here.
    const std::string archive = SourceDir() + "/tests/acquisition/fixtures/day.exe";
    for (auto _ : state) {
        ImportMembers members;
        benchmark::DoNotOptimize(ExtractLzhSet(archive, members));
        DeleteImportWorkFiles(WorkFiles::Extracted, members);
    }
}
BENCHMARK(BM_ExtractLzhDay)->Unit(benchmark::kMicrosecond);

void BM_ReadTextSeries(benchmark::State& state) {
    std::string bytes;
    // There are 2,000 lines, more than the 1,500-line window. The month is i / 28 % 12 + 1 and the
    // day is i % 28 + 1, so i = 30 gives 2024/02/03, and dates repeat every 336 lines.
    for (int i = 0; i < 2000; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "1301 2024/%02d/%02d 100.5 110.25 90 105.125 5000\r\n",
                      i / 28 % 12 + 1, i % 28 + 1);
        bytes += line;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ReadTextSeries(bytes, "a.txt"));
}
BENCHMARK(BM_ReadTextSeries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
