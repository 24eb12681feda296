// ctest-labels: download faults
#include "acquisition/auto_download.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <sstream>

#include "acquisition/download_fixture.h"
#include "acquisition/mail_data_window.h"
#include "acquisition/state.h"
#include "foundation/database.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "portfolio/state.h"
#include "support/market_fixture.h"
#include "support/modal.h"
#include "support/scripted_sink.h"
#include "support/zip_fixture.h"
#include "ui/state.h"
#include "views/main_frame.h"

namespace {

using Lines = std::vector<std::string>;

// This is the order in which a run requests a day's archives: the plain zip, then S, then I. The
// expected request logs are built from it.
Lines ArchiveRequests(const std::string& day) {
    return {Get(day + ".zip"), Get("S" + day + ".zip"), Get("I" + day + ".zip")};
}

// The bytes of a zip holding one member, made once: a zip made again a second later carries
// another modification time, so the served and the expected bytes must be the same make.
std::string ZipBytes(const std::string& member) {
    static std::map<std::string, std::string> made;
    if (const auto found = made.find(member); found != made.end()) return found->second;
    // A folder of its own: another run beside this one makes its zip under the same name.
    const QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/fixture.zip";
    MakeZip(path, {{member, "daily rows of " + member}});
    std::string bytes;
    ReadWholeFile(path, bytes);
    // The cache lasts as long as the test binary runs, so later tests reuse the first make as
    // well.
    return made[member] = bytes;
}

std::string Stored(const std::string& name) {
    std::string bytes;
    if (!ReadWholeFile(MailDataFolder() + name, bytes)) return "<none>";
    return bytes;
}

class AutoDownloadTest : public DownloadRunTest {
  protected:
    // Counts issue-list refreshes through the child-window hook. It reads the held day once, after
    // the base setup has run.
    void SetUp() override {
        DownloadRunTest::SetUp();
        ChildWindows().RefreshIssueList = [this] { ++refreshed; };
        heldDay = HeldDay();
    }
    // The newest day the reference index issue has a daily row on.
    std::string HeldDay() {
        std::string sql = "SELECT MAX(日付) FROM TBL日次 WHERE 銘柄ID = '0101100'";
        RecordsetPtr rs;
        EXPECT_TRUE(ExecuteSql(Database().DailyConnection, sql, rs));
        return FieldText(rs->Field(0));
    }
    // Serves the three archives of each day.
    void ServeDays(const Lines& days) {
        // Each archive holds one member named after it with ".txt", so S20300108.zip holds
        // S20300108.txt.
        for (const std::string& day : days) {
            for (const char* prefix : {"", "S", "I"})
                server.Serve(prefix + day + ".zip", ZipBytes(prefix + day + ".txt"));
        }
    }
    std::string heldDay;
    int refreshed = 0;
};

// Only entries ended by ';' count, at most five of them, and each has to be a real eight-digit
// date. Empty entries, path fragments, stray letters, added text and 20240230 are dropped. CR LF
// around an entry is tolerated.
TEST(ServerDateList, KeepsTheFirstFiveRealDaysFollowedByASemicolon) {
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"20240105;20240104;", {"20240105", "20240104"}},
        {"20240105;20240104", {"20240105"}},
        {"20240105", {}},
        {"", {}},
        {"20240107;20240106;20240105;20240104;20240103;20240102;20240101;",
         {"20240107", "20240106", "20240105", "20240104", "20240103"}},
        {"20240105;;../x;2024013x;\r\n20240102\r\n;", {"20240105", "20240102"}},
        {"20240105 OR 1=1;20240230;20240104;", {"20240104"}},
    };
    for (const auto& [body, dates] : cases) {
        const DateList list = ParseServerDateList(body);
        EXPECT_EQ(list.Dates, dates) << body;
        EXPECT_EQ(list.Count, static_cast<int32_t>(dates.size())) << body;
    }
}

// The uid and the password are each encoded and joined by '_'. The characters '&', '=', '/', ' '
// and '%' become %XX, while the base address and the file name pass through unchanged.
TEST(ServerAddress, PercentEncodesTheCredentialsOnly) {
    EXPECT_EQ(RequestAddress("http://h/p/", "datalist.txt", {"ABCdef012345", "pw&=/ x%"}),
              "http://h/p/datalist.txt?uid=ABCdef012345_pw%26%3D%2F%20x%25");
}

// The held day is skipped: only the two newer days are fetched, the held day's archive is never
// stored, and the issue list refreshes exactly once for the whole run.
TEST_F(AutoDownloadTest, FetchesTheThreeArchivesOfEachMissingDayAndEndsFinished) {
    server.Serve("datalist.txt", "20300108;20300107;" + heldDay + ";");
    ServeDays({"20300108", "20300107"});
    // With empty news text no news window opens, so only the finished message is expected.
    News().NewsText = "";
    sink.Expect(MsgKind::Info, kFinished);
    Run();

    Lines expected = {Get("datalist.txt")};
    for (const std::string day : {"20300108", "20300107"}) {
        for (const std::string& request : ArchiveRequests(day)) expected.push_back(request);
        EXPECT_EQ(Stored("S" + day + ".zip"), ZipBytes("S" + day + ".txt"));
    }
    EXPECT_EQ(server.Requests(), expected);
    EXPECT_EQ(Download().FetchedDates.Dates, (Lines{"20300108", "20300107"}));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(Stored(heldDay + ".zip"), "<none>");
}

// When the list names only held days, nothing is fetched, and the message shows that day as
// yyyy/mm/dd at both ends of the range. A second run against an empty list gives the no-data
// message instead.
TEST_F(AutoDownloadTest, EveryDayHeldRequestsNoArchiveAndSaysTheDataAreCurrent) {
    server.Serve("datalist.txt", heldDay + ";");
    const std::string shown =
        heldDay.substr(0, 4) + "/" + heldDay.substr(4, 2) + "/" + heldDay.substr(6, 2);
    sink.Expect(MsgKind::Info, shown + "～" + shown + "のﾃﾞｰﾀは最新です｡");
    Run();
    EXPECT_EQ(server.Requests(), Lines{Get("datalist.txt")});
    EXPECT_EQ(refreshed, 0);

    server.Serve("datalist.txt", "");
    sink.Expect(MsgKind::Info, "取得可能なﾃﾞｰﾀがありせん。");
    Run();
}

// A 302 still passes and a 404 fails. The content type is compared case-sensitively, so
// "Text/Plain" fails.
TEST_F(AutoDownloadTest, TheListIsJudgedByItsStatusAndContentType) {
    struct Case {
        std::string fault;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {R"("datalist.txt": {"status": "HTTP/1.1 302 Found", "headers": ["Content-Type: text/plain"]})",
         true},
        {R"("datalist.txt": {"status": "HTTP/1.1 404 Not Found", "headers": ["Content-Type: text/plain"]})",
         false},
        {R"("datalist.txt": {"headers": ["Content-Type: Text/Plain"]})", false},
    };
    server.Serve("datalist.txt", "");
    for (const Case& c : cases) {
        server.Faults(c.fault);
        if (c.accepted) {
            sink.Expect(MsgKind::Info, "取得可能なﾃﾞｰﾀがありせん。");
        } else {
            // The failed attempt asks for the sign-in again; its cancel ends the run.
            sink.Expect(MsgKind::Warn, kAuthFailed).Expect(MsgKind::Info, kInterrupted);
            AnswerSignIn(kUid, kPassword, false);
        }
        Run();
    }
}

// A saved password that is not well formed sends the run straight to the sign-in window, before
// any request. Cancelling there leaves no fetched dates and no refresh.
TEST_F(AutoDownloadTest, AMalformedSavedPasswordReachesNoServerAndTheSignInCancelEndsTheRun) {
    Signin().LogonInfo = {kUid, "pass123"};
    sink.Expect(MsgKind::Warn, kAuthFailed).Expect(MsgKind::Info, kInterrupted);
    AnswerSignIn(kUid, kPassword, false);
    Run();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(Download().FetchedDates.Count, 0);
}

// After the S archive fails, the plain zip already fetched stays stored. The second attempt
// requests the list again and then all three archives of the day, the stored one included.
TEST_F(AutoDownloadTest, AFailedArchiveKeepsTheFirstAndTheNextSignInFetchesAllThreeAgain) {
    server.Serve("datalist.txt", "20300108;");
    ServeDays({"20300108"});
    server.Faults(R"("S20300108.zip": {"status": "HTTP/1.1 404 Not Found"})");
    // The second attempt signs in with the window; the fault is gone by then.
    sink.Expect(MsgKind::Warn, kDownloadFailed).Expect(MsgKind::Info, kFinished);
    AnswerNextModalNamed(
        "FRM_Logon",
        [this](QWidget* window) {
            server.Faults("");
            // Runs while the sign-in window is open between the two attempts: the first attempt's
            // plain zip is on disk and its S zip is not.
            EXPECT_EQ(Stored("20300108.zip"), ZipBytes("20300108.txt"));
            EXPECT_EQ(Stored("S20300108.zip"), "<none>");
            window->findChild<QLineEdit*>("TXT_UID")->setText(kUid);
            window->findChild<QLineEdit*>("TXT_UPW")->setText(kPassword);
            window->findChild<QPushButton*>("CMD_OK")->click();
        },
        kModalWaitMs);
    Run();
    Lines expected = {Get("datalist.txt"), Get("20300108.zip"), Get("S20300108.zip"),
                      Get("datalist.txt")};
    for (const std::string& request : ArchiveRequests("20300108")) expected.push_back(request);
    EXPECT_EQ(server.Requests(), expected);
}

// The faults are a 404 with the right type, no length, a length 10 bytes longer than the body, a
// body cut after 20 bytes, and an HTML type. None of them may touch the older file. Only the clean
// run replaces it, leaving exactly the archive bytes and no temporary files.
TEST_F(AutoDownloadTest, OnlyAWholeArchiveIsStoredAndItReplacesALongerOldFile) {
    server.Serve("datalist.txt", "20300108;");
    ServeDays({"20300108"});
    const std::string archive = ZipBytes("20300108.txt");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(MailDataFolder() + "20300108.zip",
                                    archive + std::string(5000, 'x'), error));
    const std::string length = std::to_string(archive.size());
    const Lines faults = {
        R"("20300108.zip": {"status": "HTTP/1.1 404 Not Found", "headers": ["Content-Type: application/x-zip-compressed"]})",
        R"("20300108.zip": {"length": null})",
        R"("20300108.zip": {"length": ")" + std::to_string(archive.size() + 10) + R"("})",
        R"("20300108.zip": {"cut": 20})",
        R"("20300108.zip": {"headers": ["Content-Type: text/html"]})",
    };
    for (const std::string& fault : faults) {
        server.Faults(fault);
        sink.Expect(MsgKind::Warn, kDownloadFailed).Expect(MsgKind::Info, kInterrupted);
        AnswerSignIn(kUid, kPassword, false);
        Run();
        EXPECT_EQ(Stored("20300108.zip").size(), archive.size() + 5000) << fault;
    }
    server.Faults("");
    sink.Expect(MsgKind::Info, kFinished);
    Run();
    EXPECT_EQ(Stored("20300108.zip"), archive);
    EXPECT_TRUE(QDir(QString::fromStdString(MailDataFolder()))
                    .entryList({"*.tmp*", ".*tmp*"}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(AutoDownloadTest, ARefusedOrSilentServerGivesTheConnectionMessage) {
    // Listening and then closing yields a port nobody answers on, so the first run is refused. The
    // second run meets a server that accepts and never replies.
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const std::string refused = "http://127.0.0.1:" + std::to_string(unused.serverPort()) + "/";
    unused.close();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(AppPath() + kDataServerFileName, refused, error));
    sink.Expect(MsgKind::Warn, kConnectFailed).Expect(MsgKind::Info, kInterrupted);
    AnswerSignIn(kUid, kPassword, false);
    Run();

    ASSERT_TRUE(WriteFileAtomically(AppPath() + kDataServerFileName, server.Address(), error));
    server.Faults(R"("datalist.txt": {"silent": true})");
    sink.Expect(MsgKind::Warn, kConnectFailed).Expect(MsgKind::Info, kInterrupted);
    AnswerSignIn(kUid, kPassword, false);
    Run();
    // No message shown in either run may contain the server address or the password.
    for (const auto& [kind, text] : sink.Shown()) {
        EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
        EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    }
}

// A server that keeps sending a byte now and then holds no request past its deadline, and
// of the date list only the bytes used are waited for.
TEST_F(AutoDownloadTest, ASlowServerMeetsTheDeadlineAndTheListIsReadOnlyAsFarAsUsed) {
    // The deadlines are cut to 3000 ms so that the held-open list and the trickled archive both
    // end within the test.
    Download().DateListDeadlineMs = 3000;
    Download().ArchiveDeadlineMs = 3000;
    // The list's first 4,096 bytes, then a connection held open with more announced.
    const std::string list = "20300108;" + std::string(4096, ' ');
    server.Serve("datalist.txt", list);
    ServeDays({"20300108"});
    // The announced length far exceeds what is sent, and the connection is held open. The run
    // still finishes, so reading has to stop once the dates are used.
    server.Faults(R"("datalist.txt": {"length": "100000000", "hold": 30})");
    sink.Expect(MsgKind::Info, kFinished);
    Run();
    EXPECT_EQ(Stored("20300108.zip"), ZipBytes("20300108.txt"));

    // A byte every 0.2 s never trips the 1.5 s inactivity timeout; the deadline ends it.
    server.Faults(R"("S20300108.zip": {"trickle": 0.2})");
    // Removing the stored S archive lets the check below see whether the trickled download stored
    // anything.
    std::remove((MailDataFolder() + "S20300108.zip").c_str());
    sink.Expect(MsgKind::Warn, kConnectFailed).Expect(MsgKind::Info, kInterrupted);
    AnswerSignIn(kUid, kPassword, false);
    Run();
    EXPECT_EQ(Stored("S20300108.zip"), "<none>");
    EXPECT_TRUE(QDir(QString::fromStdString(MailDataFolder()))
                    .entryList({"*.tmp*"}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

// With news text set, a finished run opens the news window, which the modal hook closes. The list
// still refreshes exactly once.
TEST_F(AutoDownloadTest, AFinishedRunShowsTheNewsWhenThereIsNews) {
    server.Serve("datalist.txt", "20300108;");
    ServeDays({"20300108"});
    News().NewsText = "ﾆｭｰｽ\r\n";
    sink.Expect(MsgKind::Info, kFinished);
    bool newsShown = false;
    AnswerNextModalNamed(
        "FRM_News",
        [&newsShown](QWidget* window) {
            newsShown = true;
            window->close();
        },
        kModalWaitMs);
    Run();
    EXPECT_TRUE(newsShown);
    EXPECT_EQ(refreshed, 1);
}

}  // namespace
