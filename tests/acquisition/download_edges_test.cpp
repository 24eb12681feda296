// ctest-labels: download edges
// The download's transfers at their edges: a date list that does not arrive whole, and an
// archive far larger than the memory a download may take.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <fstream>

#include "acquisition/download_fixture.h"
#include "platform/internet_transfer.h"
#include "support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

class DateListEdgesTest : public DownloadRunTest {
  protected:
    void SetUp() override {
        DownloadRunTest::SetUp();
        for (const char* prefix : {"", "S", "I"})
            server.Serve(std::string(prefix) + "20300108.zip", "archive");
    }
};

// A list that stops before its end would leave days out without a word: it counts as a
// failed connection, whether the server closed early or reset the connection, and no archive
// is asked for. The network library may send the list's request again when the connection
// ends early. A list in chunks closed before its last chunk is not among these: the library
// itself now and then takes such a close as the list's end, even a second after the last
// chunk came, so nothing here could tell that case apart (the README says so).
TEST_F(DateListEdgesTest, AListCutShortIsAFailedConnection) {
    server.Serve("datalist.txt", "20300108;20300107;");
    const Lines faults = {
        R"("datalist.txt": {"cut": 9})",
        R"("datalist.txt": {"cut": 9, "reset": true})",
    };
    for (const std::string& fault : faults) {
        SCOPED_TRACE(fault);
        server.Faults(fault);
        server.ForgetRequests();
        sink.Expect(MsgKind::Warn, kConnectFailed).Expect(MsgKind::Info, kInterrupted);
        AnswerSignIn(kUid, kPassword, false);
        Run();
        const Lines requests = server.Requests();
        EXPECT_FALSE(requests.empty());
        for (const std::string& request : requests) EXPECT_EQ(request, Get("datalist.txt"));
        EXPECT_EQ(Download().FetchedDates.Count, 0);
    }
}

// Only the list's first 4,096 bytes are read: a long list cut after them is whole enough.
TEST_F(DateListEdgesTest, ALongListCutAfterTheBytesReadStillServes) {
    server.Serve("datalist.txt", "20300108;" + std::string(8000, ' '));
    server.Faults(R"("datalist.txt": {"cut": 5000})");
    sink.Expect(MsgKind::Info, kFinished);
    Run();
    EXPECT_EQ(Download().FetchedDates.Dates, Lines{"20300108"});
}

// A figure of this process's memory from the system, in bytes: "VmRSS" now, "VmHWM" the
// peak since the last reset; -1 when the system does not report it.
long long ProcessMemory(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
    return -1;
}

bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// An archive goes to its file as it arrives: the memory it takes is bounded, not its size.
TEST(ArchiveDownload, ALargeArchiveTakesBoundedMemory) {
#if defined(KABUTO_SANITIZED)
    GTEST_SKIP() << "AddressSanitizer holds freed blocks in quarantine, which this measures";
#endif
    constexpr long long kArchiveBytes = 512LL << 20;
    constexpr long long kBound = 100LL << 20;
    TempAppFolder folder;
    MakeMailDataFolder();
    FakeDataServer server(AppPath() + "server");
    ASSERT_GT(server.Port(), 0);
    server.Faults(R"("20300108.zip": {"size": )" + std::to_string(kArchiveBytes) + "}");
    Download().ServerBase = server.Address();
    InternetTransfer inet;
    if (!ResetPeakResident()) GTEST_SKIP() << "the peak resident memory cannot be reset here";
    const long long before = ProcessMemory("VmRSS");

    ASSERT_TRUE(DownloadArchive(inet, {kUid, kPassword}, "20300108"));
    const long long peak = ProcessMemory("VmHWM");
    std::printf("resident before %lld MB, peak during the download %lld MB\n", before >> 20,
                peak >> 20);
    EXPECT_EQ(QFileInfo(QString::fromStdString(MailDataFolder() + "20300108.zip")).size(),
              kArchiveBytes);
    EXPECT_LT(peak - before, kBound);
}

}  // namespace
