// ctest-labels: download edges
// The download's transfers at their edges: a date list that does not arrive whole, a reply
// in another encoding, a reply whose header misleads, a name server that never answers, a disk
// that refuses an archive, and an archive far larger than the memory a download may take.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <fstream>
#include <optional>

#include "acquisition/archive_listing.h"
#include "acquisition/download_fixture.h"
#include "platform/file_errors.h"
#include "platform/internet_transfer.h"
#include "support/full_disk.h"
#include "support/read_only_folder.h"
#include "support/silent_name_server.h"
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
// failed connection, whether the server closed early or reset the connection, with a length
// or in chunks, and no archive is asked for.
TEST_F(DateListEdgesTest, AListCutShortIsAFailedConnection) {
    server.Serve("datalist.txt", "20300108;20300107;");
    const Lines faults = {
        R"("datalist.txt": {"cut": 9})",
        R"("datalist.txt": {"cut": 9, "reset": true})",
        R"("datalist.txt": {"chunked": 9, "cut": 9, "hold": 0.1})",
        R"("datalist.txt": {"chunked": 9, "cut": 13, "reset": true})",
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

// Every way a list can stop before its end, each asked for many times over: one cut taken
// as whole would let days go without a word, so each must be judged cut every time. Whole
// lists, in chunks or without a length and ended by the close, are judged whole every time.
TEST(DateListCuts, EveryCutListIsAFailedConnectionEveryTime) {
    TempAppFolder folder;
    FakeDataServer server(AppPath() + "server");
    ASSERT_GT(server.Port(), 0);
    server.Serve("datalist.txt", "20300108;20300107;");
    Download().ServerBase = server.Address();
    InternetTransfer inet;
    struct Case {
        std::string fault;
        int times;
        bool whole;
    };
    const std::vector<Case> cases = {
        // After the first chunk, without the closing empty chunk: closed at once, a tenth of
        // a second later, a second later, or reset.
        {R"({"chunked": 9, "cut": 9})", 100, false},
        {R"({"chunked": 9, "cut": 9, "hold": 0.1})", 50, false},
        {R"({"chunked": 9, "cut": 9, "hold": 1})", 10, false},
        {R"({"chunked": 9, "cut": 9, "reset": true})", 100, false},
        // The second chunk announces nine bytes and sends four.
        {R"({"chunked": 9, "cut": 13})", 100, false},
        {R"({"chunked": 9, "cut": 13, "reset": true})", 50, false},
        // Fewer bytes than the Content-Length; no length and reset mid-way.
        {R"({"cut": 9})", 50, false},
        {R"({"cut": 9, "reset": true})", 50, false},
        {R"({"length": null, "cut": 9, "reset": true})", 50, false},
        {R"({"chunked": 9})", 50, true},
        {R"({"chunked": 18})", 50, true},
        {R"({"length": null})", 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        server.Faults(R"("datalist.txt": )" + c.fault);
        ScriptedSink sink;
        int misjudged = 0;
        for (int i = 0; i < c.times; ++i) {
            if (!c.whole) sink.Expect(MsgKind::Warn, kConnectFailed);
            DateList list;
            const bool listed = GetServerDateList(inet, {kUid, kPassword}, list);
            if (listed != c.whole || list.Count != (c.whole ? 2 : 0)) ++misjudged;
        }
        EXPECT_EQ(misjudged, 0) << "of " << c.times << " requests";
        EXPECT_TRUE(sink.AllShown());
    }
    Download() = DownloadState{};
}

// Only the list's first 4,096 bytes are read: a long list cut after them is whole enough.
TEST_F(DateListEdgesTest, ALongListCutAfterTheBytesReadStillServes) {
    server.Serve("datalist.txt", "20300108;" + std::string(8000, ' '));
    server.Faults(R"("datalist.txt": {"cut": 5000})");
    sink.Expect(MsgKind::Info, kFinished);
    Run();
    EXPECT_EQ(Download().FetchedDates.Dates, Lines{"20300108"});
}

// The complete days the archive listing finds in the mail-data folder, as "yyyy/mm/dd".
ArchiveList CompleteDays() {
    ArchiveList complete;
    ArchiveList dates;
    FindArchivesIn(MailDataFolder(), complete, dates);
    return dates;
}

// The temporary files of the mail-data folder, of one archive or of any.
QStringList TemporaryFiles(const QString& archive = "*") {
    return QDir(QString::fromStdString(MailDataFolder()))
        .entryList({archive + ".tmp*"}, QDir::Files | QDir::Hidden);
}

class ArchiveEdgesTest : public DateListEdgesTest {};

// A reply in another encoding than the identity the request asks for holds other bytes than
// the server's file, and its length is the encoded one: such an archive is a failed download
// and nothing of it is stored; such a list is not read as the list.
TEST_F(ArchiveEdgesTest, AReplyInAnotherEncodingIsNeverTakenForTheFile) {
    server.Serve("datalist.txt", "20300108;");
    const Lines encodings = {
        R"("Content-Encoding: gzip")",
        R"("Content-Encoding: x-gzip")",
        R"("Content-Encoding: br")",
        R"("Content-Encoding: identity", "Content-Encoding: gzip")",
    };
    for (const std::string& encoding : encodings) {
        SCOPED_TRACE(encoding);
        server.Faults(
            R"("20300108.zip": {"headers": ["Content-Type: application/x-zip-compressed", )" +
            encoding + "]}");
        sink.Expect(MsgKind::Warn, kDownloadFailed).Expect(MsgKind::Info, kInterrupted);
        AnswerSignIn(kUid, kPassword, false);
        Run();
        EXPECT_EQ(Download().FetchedDates.Count, 0);
        EXPECT_FALSE(FileExists(MailDataFolder() + "20300108.zip"));
        EXPECT_TRUE(TemporaryFiles().isEmpty());

        server.Faults(R"("datalist.txt": {"headers": ["Content-Type: text/plain", )" + encoding +
                      "]}");
        server.ForgetRequests();
        sink.Expect(MsgKind::Warn, kConnectFailed).Expect(MsgKind::Info, kInterrupted);
        AnswerSignIn(kUid, kPassword, false);
        Run();
        EXPECT_EQ(server.Requests(), Lines{Get("datalist.txt")});
    }
    // Identity, named or not, is the file as stored; every request asks for nothing else.
    server.Faults(
        R"("20300108.zip": {"headers": ["Content-Type: application/x-zip-compressed", "Content-Encoding: Identity"]})");
    server.ForgetRequests();
    sink.Expect(MsgKind::Info, kFinished);
    Run();
    EXPECT_EQ(CompleteDays(), ArchiveList{"2030/01/08"});
    EXPECT_EQ(server.AcceptedEncodings(), Lines(4, "identity"));
}

// Only the header that comes before the body says what the body is: a reply framed by one of
// two lengths that disagree is a failed connection, and the fields of a chunked body's trailer
// are never taken for the header's. An HTML page is neither the list nor an archive, whatever
// its trailer names.
TEST_F(ArchiveEdgesTest, OnlyTheHeaderBeforeTheBodySaysWhatTheBodyIs) {
    const std::string page = "<html><body>" + std::string(36, '-') + "</body></html>";
    ASSERT_EQ(page.size(), 62u);
    const std::string htmlTrailer = R"(, "headers": ["Content-Type: text/html"], "chunked": 16, )"
                                    R"("body": ")" +
                                    page + R"(", "trailer": [)";
    const struct {
        const char* what;
        std::string fault;
        const char* told;
    } cases[] = {
        {"a list whose two lengths disagree",
         R"("datalist.txt": {"headers": ["Content-Type: text/plain", "Content-Length: 36"], )"
         R"("length": "18"})",
         kConnectFailed},
        {"a page whose trailer names the list's type",
         R"("datalist.txt": {"status": "HTTP/1.1 200 OK")" + htmlTrailer +
             R"("Content-Type: text/plain"]})",
         kAuthFailed},
        {"a page whose trailer names the archive's type and length",
         R"("20300108.zip": {"status": "HTTP/1.1 200 OK")" + htmlTrailer +
             R"("Content-Type: application/x-zip-compressed", "Content-Length: 62"]})",
         kDownloadFailed},
    };
    server.Serve("datalist.txt", "20300108;20300107;20300106;20300105;");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.Faults(c.fault);
        sink.Expect(MsgKind::Warn, c.told).Expect(MsgKind::Info, kInterrupted);
        AnswerSignIn(kUid, kPassword, false);
        Run();
        EXPECT_EQ(Download().FetchedDates.Count, 0);
        EXPECT_FALSE(FileExists(MailDataFolder() + "20300108.zip"));
        EXPECT_TRUE(TemporaryFiles().isEmpty());
    }
}

// A name server that never answers: the request ends at its limit, a failed connection, while
// the system's look-up still waits for the name server; the window's message loop is not held
// until the look-up gives up.
TEST(NameLookup, ANameServerThatNeverAnswersHoldsARequestNoLongerThanItsLimit) {
    TempAppFolder folder;
    // Far longer than the request's limit: the fallback only ends a request that waited for it.
    SilentNameServer names(std::chrono::seconds(20));
    if (!names.Active()) GTEST_SKIP() << "no name server of the test's own can be set up here";
    Download().ServerBase = "http://kabuto-data.invalid:8080/";
    Download().DateListDeadlineMs = 300;
    InternetTransfer inet;
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kConnectFailed);
    DateList list;
    EXPECT_FALSE(GetServerDateList(inet, {kUid, kPassword}, list));
    EXPECT_TRUE(sink.AllShown());
    EXPECT_GT(names.Questions(), 0);
    EXPECT_FALSE(names.Answered()) << "the request waited for the name server's answer";
    names.AnswerNow();
    Download() = DownloadState{};
}

// A disk that refuses an archive is told in the file error's words, as every other failed
// write is, and ends the run there: no sign-in can change it, so none is asked for. No
// temporary file stays and no day counts as fetched or complete.
TEST_F(ArchiveEdgesTest, ADiskThatRefusesAnArchiveEndsTheRunInTheFileErrorsWords) {
    server.Serve("datalist.txt", "20300108;");
    server.Serve("S20300108.zip", std::string(256 << 10, 'z'));
    {
        // The first archive fits; the second meets a full disk half-way.
        SCOPED_TRACE("full disk");
        SignInWatch signIn;
        sink.Expect(MsgKind::Warn, kErrDiskFull).Expect(MsgKind::Info, kInterrupted);
        {
            FileSizeLimit disk(64 << 10);
            Run();
        }
        EXPECT_EQ(signIn.Opened(), 0);
        EXPECT_EQ(server.Requests(),
                  (Lines{Get("datalist.txt"), Get("20300108.zip"), Get("S20300108.zip")}));
        EXPECT_TRUE(FileExists(MailDataFolder() + "20300108.zip"));
        EXPECT_FALSE(FileExists(MailDataFolder() + "S20300108.zip"));
    }
    EXPECT_TRUE(TemporaryFiles().isEmpty());
    EXPECT_TRUE(CompleteDays().empty());
    EXPECT_EQ(Download().FetchedDates.Count, 0);

    // The folder refuses the temporary file before anything is asked for.
    server.ForgetRequests();
    {
        SCOPED_TRACE("read-only folder");
        ReadOnlyFolder folder(MailDataFolder());
        if (!folder.Active()) GTEST_SKIP() << "no folder can be made read-only here";
        SignInWatch signIn;
        sink.Expect(MsgKind::Warn, kErrPermissionDenied).Expect(MsgKind::Info, kInterrupted);
        Run();
        EXPECT_EQ(signIn.Opened(), 0);
        EXPECT_EQ(server.Requests(), Lines{Get("datalist.txt")});
    }
    EXPECT_TRUE(TemporaryFiles().isEmpty());
    EXPECT_TRUE(CompleteDays().empty());
    EXPECT_EQ(Download().FetchedDates.Count, 0);
}

// An earlier archive the user made read-only is kept as it is: the download neither replaces
// it nor asks for it, says why in the file error's words and ends the run without a sign-in.
TEST_F(ArchiveEdgesTest, AnEarlierArchiveTheUserProtectedIsKeptAndEndsTheRun) {
    server.Serve("datalist.txt", "20300108;");
    const std::string earlier = MailDataFolder() + "20300108.zip";
    std::ofstream(earlier, std::ios::binary) << "kept by the user";
    ASSERT_EQ(chmod(earlier.c_str(), 0444), 0);
    SignInWatch signIn;
    sink.Expect(MsgKind::Warn, std::string(kErrPermissionDenied) + "「" + earlier + "」")
        .Expect(MsgKind::Info, kInterrupted);
    Run();
    EXPECT_EQ(signIn.Opened(), 0);
    EXPECT_EQ(server.Requests(), Lines{Get("datalist.txt")});
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(earlier, bytes));
    EXPECT_EQ(bytes, "kept by the user");
    struct stat facts {};
    ASSERT_EQ(stat(earlier.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0444u);
    EXPECT_TRUE(TemporaryFiles().isEmpty());
    EXPECT_EQ(Download().FetchedDates.Count, 0);
}

// The archive came whole, but the folder turned read-only while it came refuses to take it
// in: told in the file error's words, and the run ends without a sign-in.
TEST_F(ArchiveEdgesTest, AnArchiveTheFolderRefusesToTakeInEndsTheRun) {
    server.Serve("datalist.txt", "20300108;");
    server.Faults(R"("S20300108.zip": {"gate": 3})");
    // Nothing comes while the test waits for the archive's first bytes.
    Download().TransferTimeoutMs = 60000;
    std::optional<ReadOnlyFolder> folder;
    QTimer gate;
    QObject::connect(&gate, &QTimer::timeout, [&] {
        const QStringList temps = TemporaryFiles("S20300108.zip");
        const QString folderPath = QString::fromStdString(MailDataFolder());
        if (temps.isEmpty() || QFileInfo(folderPath + temps[0]).size() < 3) return;
        gate.stop();
        folder.emplace(MailDataFolder());
        std::ofstream(AppPath() + "server/open") << "";
    });
    gate.start(10);
    SignInWatch signIn;
    sink.Expect(MsgKind::Warn, kErrPermissionDenied).Expect(MsgKind::Info, kInterrupted);
    Run();
    ASSERT_TRUE(folder.has_value());
    if (!folder->Active()) GTEST_SKIP() << "no folder can be made read-only here";
    EXPECT_EQ(signIn.Opened(), 0);
    EXPECT_EQ(server.Requests(),
              (Lines{Get("datalist.txt"), Get("20300108.zip"), Get("S20300108.zip")}));
    EXPECT_FALSE(FileExists(MailDataFolder() + "S20300108.zip"));
    EXPECT_EQ(Download().FetchedDates.Count, 0);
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

    ASSERT_EQ(DownloadArchive(inet, {kUid, kPassword}, "20300108"), kDownloadOk);
    const long long peak = ProcessMemory("VmHWM");
    std::printf("resident before %lld MB, peak during the download %lld MB\n", before >> 20,
                peak >> 20);
    EXPECT_EQ(QFileInfo(QString::fromStdString(MailDataFolder() + "20300108.zip")).size(),
              kArchiveBytes);
    EXPECT_LT(peak - before, kBound);
}

}  // namespace
