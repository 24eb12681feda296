// ctest-labels: app
// The start-up and shut-down of the whole program: Main in this process for the windows
// it shows, and the executable itself, copied into a program folder, for what only a
// separate process shows (one copy per folder, the end on the system's request).
#include "foundation/startup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>

#include "app/main_sequence.h"
#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/selection.h"
#include "foundation/settings.h"
#include "foundation/signin.h"
#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/file_errors.h"
#include "platform/flex_grid.h"
#include "portfolio/news_file.h"
#include "portfolio/portfolio_file.h"
#include "screening/atec_file.h"
#include "support/checkout_paths.h"
#include "support/fresh_state.h"
#include "support/market_fixture.h"
#include "support/modal.h"
#include "support/read_only_folder.h"
#include "support/saved_sign_in.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "ui/progress_window.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"

namespace {

constexpr const char* kMemoFile = "memo.ini";
// A memo store as another editor left it: no line end after its last line. The program
// writes it back with its own line ends, so a rewritten file is told from the original.
constexpr const char* kMemoAsFound = "1301011\tいつものメモ";

// Converts the UTF-8 text to CP932 and writes it whole through the atomic writer. An ASSERT inside
// a void helper returns only from this helper, so the calling test goes on after a failed write,
// with the failure recorded.
void WriteText(const std::string& path, const std::string& text) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, ToCp932(text), error)) << error;
}

// A file that cannot be read records a failure but still returns the converted bytes, possibly
// empty, so the caller's comparison fails as well rather than the test stopping here.
std::string ReadText(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return FromCp932(bytes);
}

// Gives the program folder's lock back before the folder is removed.
struct InstanceLockRelease {
    // Each test declares this after its MarketFixture or TempAppFolder, so reverse destruction
    // order releases the lock first.
    ~InstanceLockRelease() { ReleaseInstanceLock(); }
};

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program's end is replaced by a counter, so closing the main frame ends only the
        // frame and the test can check that the end was requested exactly once.
        SetProgramEnd([this] { ++programEnds; });
    }
    // Runs even when a test stops early: the frame is destroyed, the end hook is cleared and the
    // lock is released, so the next test starts with no frame and a free folder.
    void TearDown() override {
        DestroyMainFrame();
        SetProgramEnd(nullptr);
        ReleaseInstanceLock();
    }
    // login_flg of the fixture's user, read beside the program.
    static std::string LoginFlag(const MarketFixture& market) {
        RecordsetPtr row;
        std::string error;
        // Goes to the fixture's user catalog directly, apart from the program's own connections,
        // so the flag seen is what the rows hold.
        const std::string user = CatalogConnectionString(market.Prefix(), kUserCatalog);
        if (!RunCatalogSql(user, "SELECT login_flg FROM velm_user_test WHERE velm_user_id=?",
                           {std::string(MarketFixture::kUserId)}, &row, error) ||
            row->RecordCount() != 1) {
            // Without exactly one row the result is "", which equals neither "0" nor "1", so the
            // caller's EXPECT fails too.
            ADD_FAILURE() << error;
            return "";
        }
        row->MoveFirst();
        return FieldText(row->Field(0));
    }
    // The fixture's folder as a program folder about to start.
    void PrepareFolder(MarketFixture& market) {
        // Clears global program state left by earlier tests before the memo store is written in
        // its as-found form.
        ResetAllState();
        WriteText(market.Path() + kMemoFile, kMemoAsFound);
    }

    // The folder prepared, with a saved sign-in and a copy of the executable.
    bool PrepareProgramFolder(MarketFixture& market) {
        PrepareFolder(market);
        SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
        // Fails, and so makes the caller's ASSERT fail, when the built executable is missing or a
        // file of that name is already in the folder, since QFile::copy does not overwrite.
        return QFile::copy(QBinaryDir() + QStringLiteral("/kabuto"),
                           QString::fromStdString(market.Path() + "kabuto"));
    }

    // Raised by the program-end hook set in SetUp.
    int programEnds = 0;
};

TEST_F(StartupTest, SavedSignInStartsWithTheListAndClosingSignsOut) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    PrepareFolder(market);
    SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
    // The start-up files of the portfolio, the news of the newest data date and the
    // analysis results.
    const std::string newest = std::to_string(market.Summary().LastDate);
    // A portfolio line whose fields carry spaces around the commas and a CRLF end. The check below
    // expects it counted once, in the second of the four counts.
    WriteText(market.Path() + kPfFileName, "7203011, 2 , 500 , 612.5 , 700 , 560 , 20240105 \r\n");
    WriteText(market.Path() + kNewsFileName,
              newest + "\r\n<買い－2>Bは、700円の目標株価に達しました。\r\n");
    // The explicit length 11 is needed because the literal holds NUL bytes: 4 bytes of header plus
    // the 7 characters of the ID. Without it the string would stop at the first NUL.
    std::string atec(
        "\x01\x00\x07\x00"
        "7203011",
        11);
    // 6 bytes of 0xff and 16 NULs follow, giving a 33-byte results file.
    atec.append(6, '\xff').append(16, '\0');
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(market.Path() + kATecFileName, atec, error)) << error;
    // Takes the boxes the program shows; none is set as expected here, so a box shown during
    // start-up is not one this test allows.
    ScriptedSink sink;

    ASSERT_TRUE(Main());
    EXPECT_EQ(Portfolio().PfCounts, (std::array<int16_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(News().LatestDataDate, market.Summary().LastDate);
    EXPECT_EQ(News().NewsText, "<買い－2>Bは、700円の目標株価に達しました。\r\n");
    ASSERT_EQ(ATec().ATecCount, 1);
    EXPECT_EQ(ATec().ATecTable[0].銘柄ID, "7203011");
    EXPECT_EQ(LoginFlag(market), "1");
    ASSERT_TRUE(MainFrameExists());
    MDF_メイン& frame = MainFrame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), "選択");
    EXPECT_EQ(Views().ViewKind, 3);
    // Every issue of the market is listed, and the status bar says how many.
    const int issues = market.Summary().IssueCount;
    // One row above the issues, so a market of N issues gives N + 1 rows.
    EXPECT_EQ(SelectionWindow().Grid().Rows(), issues + 1);
    EXPECT_EQ(frame.Panel(2)->text().toStdString(), std::to_string(issues) + " 件表示されました。");
    ASSERT_TRUE(IssueList().AllIssuesRecordset);
    EXPECT_EQ(IssueList().AllIssuesRecordset->RecordCount(), issues);
    EXPECT_EQ(IssueSelection().SijouList.size(), 12u);
    EXPECT_TRUE(QDir(QString::fromStdString(MailDataFolder())).exists());
    // The memo is held with a CRLF after its last line, which the file as found lacked.
    EXPECT_EQ(TextStores().MemoText, std::string(kMemoAsFound) + "\r\n");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::qWait(50);
    // The picture is only saved beside the binary for a person to look at; nothing compares it.
    frame.grab().save(QBinaryDir() + QStringLiteral("/startup_main_frame.png"));

    // Closing the frame signs out and writes the memo store back. MemoFileText of the held text
    // differs from kMemoAsFound, so the last check shows the file was rewritten.
    frame.close();
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(LoginFlag(market), "0");
    EXPECT_EQ(ReadText(market.Path() + kMemoFile), MemoFileText(TextStores().MemoText));
}

// The search saved for start-up is the first list; the analysis results are read after
// it, so its analysis condition restricts nothing yet.
TEST_F(StartupTest, ASearchSavedForStartUpIsTheFirstList) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    PrepareFolder(market);
    LogonPair pair{MarketFixture::kUserId, MarketFixture::kPassword};
    // Loads the saved settings into the pair, then resets the pair so that the save below is made
    // under the fixture's ID and password whatever loading left in it.
    LoadSettei(pair);
    pair = {MarketFixture::kUserId, MarketFixture::kPassword};
    SearchSettei& search = Settei().Record.SearchSettei;
    search.Scope.OPT_全て = 0;
    search.Scope.OPT_指定 = -1;
    search.Scope.CHK_東プ = 1;
    search.CHK_MAxG = 1;
    search.CHK_Save = 1;
    ASSERT_TRUE(SaveSettei(pair));
    // Clears the settings held in memory, so the list at start-up can come only from the saved
    // file.
    Settei() = SetteiState{};
    std::string error;
    const std::string atec = EncodeATec({{"7203011", -1, 0, 0, 0, 0}});
    ASSERT_TRUE(WriteFileAtomically(market.Path() + kATecFileName, atec, error)) << error;
    ScriptedSink sink;

    ASSERT_TRUE(Main());
    FlexGrid& grid = SelectionWindow().Grid();
    // Header plus the two issues the saved scope gives, 1301 and 1312. The results entry for
    // 7203011 does not narrow the list, because it is read only after the list is formed.
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 2), "1301");
    EXPECT_EQ(grid.TextMatrix(2, 2), "1312");
    EXPECT_EQ(MainFrame().Panel(2)->text().toStdString(), "2 件表示されました。");
    EXPECT_EQ(ATec().ATecCount, 1);
    MainFrame().close();
}

TEST_F(StartupTest, AListCommandEndsTheTextDataMode) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    PrepareFolder(market);
    SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
    ScriptedSink sink;
    ASSERT_TRUE(Main());
    FRM_選択& list = SelectionWindow();
    FlexGrid& grid = list.Grid();
    // The width of the list's column 2, taken before text-data mode, so its return can be checked
    // afterwards.
    const int listWidth = grid.ColWidth(2);
    // Stands in for the text-data window: it only sets a title, so no window opens and the command
    // goes straight into the mode.
    Selection().Routines.ShowTextDataWindow = [] { TextData().TextDataTitle = "sample.txt"; };
    // Made visible before its item is triggered.
    list.MenuItem("MNU_データ取得")->setVisible(true);
    list.MenuItem("MNU_テキストデータ")->trigger();
    ASSERT_EQ(TextData().TextDataMode, -1);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_FALSE(list.MenuItem("MNU_先行観測")->isEnabled());

    // A list command leaves text-data mode: the mode returns to 0, the full list comes back at its
    // old width and the menu item disabled in the mode is enabled again.
    list.MenuItem("MNU_全銘柄")->trigger();
    EXPECT_EQ(TextData().TextDataMode, 0);
    EXPECT_EQ(grid.Rows(), market.Summary().IssueCount + 1);
    EXPECT_EQ(grid.ColWidth(2), listWidth);
    EXPECT_GT(listWidth, 0);
    EXPECT_TRUE(list.MenuItem("MNU_先行観測")->isEnabled());
    MainFrame().close();
}

TEST_F(StartupTest, WithoutASavedPairTheSignInWindowAsksAndItsCancelEnds) {
    // No settings file, and a file that saved an ID with an empty password.
    for (const bool savedId : {false, true}) {
        SCOPED_TRACE(savedId);
        // Each pass starts from cleared state in a new temporary program folder; the lock release
        // is declared after the folder, so it runs before the folder is removed.
        ResetAllState();
        TempAppFolder folder;
        InstanceLockRelease lock;
        if (savedId) SaveSignIn("someone", "");
        ScriptedSink sink;
        bool asked = false;
        // Checks that the window answered is the sign-in window, then cancels it. Main must then
        // show the sign-in-needed message, return false and leave no frame.
        AnswerNextModalNamed(QString::fromUtf8("FRM_Logon"), [&asked](QWidget* modal) {
            asked = modal->objectName() == "FRM_Logon";
            modal->findChild<QPushButton*>("CMD_cancel")->click();
        });
        sink.Expect(MsgKind::Plain, kSignInNeededMessage);
        EXPECT_FALSE(Main());
        EXPECT_TRUE(asked);
        EXPECT_FALSE(MainFrameExists());
    }
}

TEST_F(StartupTest, ValuesTypedWithoutSavingSignInForThisRun) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    PrepareFolder(market);
    ScriptedSink sink;
    AnswerNextModalNamed(QString::fromUtf8("FRM_Logon"), [](QWidget* modal) {
        modal->findChild<QLineEdit*>("TXT_UID")->setText(MarketFixture::kUserId);
        modal->findChild<QLineEdit*>("TXT_UPW")->setText(MarketFixture::kPassword);
        // Unchecked, so the typed pair signs in for this run only and nothing is written to the
        // settings.
        modal->findChild<QCheckBox*>("CHK_SavePW")->setChecked(false);
        modal->findChild<QPushButton*>("CMD_OK")->click();
    });
    ASSERT_TRUE(Main());
    EXPECT_EQ(LoginFlag(market), "1");
    // Nothing was saved: the next start asks again.
    LogonPair saved;
    LoadSettei(saved);
    EXPECT_EQ(saved.UserId, "");
    MainFrame().close();
    EXPECT_EQ(LoginFlag(market), "0");
}

// A saved ID with an empty password still shows the sign-in window rather than failing. Once the
// user types the password, both values are saved.
TEST_F(StartupTest, ASavedIdWithoutPasswordIsNoLockOut) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    PrepareFolder(market);
    SaveSignIn(MarketFixture::kUserId, "");
    ScriptedSink sink;
    AnswerNextModalNamed(QString::fromUtf8("FRM_Logon"), [](QWidget* modal) {
        modal->findChild<QLineEdit*>("TXT_UID")->setText(MarketFixture::kUserId);
        modal->findChild<QLineEdit*>("TXT_UPW")->setText(MarketFixture::kPassword);
        modal->findChild<QPushButton*>("CMD_OK")->click();
    });
    ASSERT_TRUE(Main());
    EXPECT_EQ(LoginFlag(market), "1");
    // The pair is saved whole: the next start signs in without asking.
    LogonPair saved;
    LoadSettei(saved);
    EXPECT_EQ(saved.UserId, MarketFixture::kUserId);
    EXPECT_EQ(saved.Password, MarketFixture::kPassword);
    MainFrame().close();
}

TEST_F(StartupTest, TheStartRemovesTheTemporariesOfAKilledWriter) {
    TempAppFolder folder;
    InstanceLockRelease lock;
    WriteText(folder.File(kMemoFile), kMemoAsFound);
    // A temporary beside the memo store, as an interrupted atomic write would leave it. The start
    // removes it before sign-in, so it is gone even though sign-in is cancelled.
    WriteText(folder.File("memo.ini.tmpAbC123"), "half a memo");
    SaveSignIn("someone", "");
    ScriptedSink sink;
    AnswerNextModalNamed(QString::fromUtf8("FRM_Logon"), [](QWidget* modal) {
        modal->findChild<QPushButton*>("CMD_cancel")->click();
    });
    sink.Expect(MsgKind::Plain, kSignInNeededMessage);
    EXPECT_FALSE(Main());
    EXPECT_FALSE(FileExists(folder.File("memo.ini.tmpAbC123")));
    // The memo store is left as it was found, because the program never ran far enough to write it
    // back.
    EXPECT_EQ(ReadText(folder.File(kMemoFile)), kMemoAsFound);
}

TEST_F(StartupTest, AProgramFolderWithoutALockEndsTheStartWithTheReason) {
    TempAppFolder folder;
    const std::string home = folder.Path();
    WriteText(folder.File("plain"), "");
    // Only the read-only case uses this folder; the other two name a path under the plain file and
    // a path that does not exist.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.File("sealed"))));
    struct Case {
        const char* what;
        std::string programFolder;
        bool readOnlyBind;
        const char* why;
    };
    const Case cases[] = {
        {"a folder under a regular file", home + "plain/", false, kErrPathNotFound},
        {"a folder that is gone", home + "gone/", false, kErrPathNotFound},
        {"a read-only folder", home + "sealed/", true, kErrPermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ReadOnlyFolder> sealed;
        if (c.readOnlyBind) {
            sealed = std::make_unique<ReadOnlyFolder>(home + "sealed");
            // Binding the folder read-only needs a private mount namespace. Without one, that case
            // is reported on stdout and passed over, and the other cases still run.
            if (!sealed->Active()) {
                std::printf("skipped: %s (no private mount namespace here)\n", c.what);
                continue;
            }
        }
        SetAppPath(c.programFolder);
        ScriptedSink sink;
        // The warning carries the reason for the failed lock, and Main ends before any sign-in is
        // read or asked for.
        sink.Expect(MsgKind::Warn, InstanceLockFailedMessage(c.why));
        EXPECT_FALSE(Main());
        EXPECT_FALSE(MainFrameExists());
        EXPECT_EQ(Signin().LogonInfo.UserId, "") << "no sign-in was read or asked for";
        // The lock stays unobtainable for that folder after Main returns.
        EXPECT_EQ(TakeInstanceLock(), InstanceLock::Failed);
        // Put back so the next case, and the folder's removal, start from the temporary folder
        // itself.
        SetAppPath(home);
    }
}

TEST_F(StartupTest, AnInvalidSignInLeavesTheSignInWindowOpenUntilItCloses) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    PrepareFolder(market);
    SaveSignIn(MarketFixture::kUserId, "wrong");
    ScriptedSink sink;
    sink.Expect(MsgKind::Plain, kInvalidUserMessage);
    // The wrong saved password brings the invalid-user message and then the sign-in window, which
    // stays open after Main returns true; no frame exists and the user is not signed in.
    EXPECT_TRUE(Main()) << "the program runs on while the sign-in window is open";
    QWidget* window = nullptr;
    // The last visible sign-in window among the top-level widgets is taken, so it can be closed
    // before the test ends.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "FRM_Logon" && widget->isVisible()) window = widget;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(MainFrameExists());
    EXPECT_EQ(LoginFlag(market), "0");
    window->close();
}

TEST_F(StartupTest, AFailureAfterTheListReportsAndLeavesTheWindowsOpen) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    PrepareFolder(market);
    SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
    // Without markets the market list cannot be formed.
    std::string error;
    // Empties the market table of the daily catalog, so forming the market list fails after the
    // list of issues is shown.
    ASSERT_TRUE(
        RunCatalogSql(CatalogConnectionString(market.Prefix(), PriceCatalogName(kDailyCatalog)),
                      "DELETE FROM TBL市場", {}, nullptr, error))
        << error;
    ScriptedSink sink;
    // Three warnings of any text, then ones naming GetSijou and main_ERR, then the notice that
    // processing was interrupted, in that order.
    sink.Expect(MsgKind::Warn)
        .Expect(MsgKind::Warn)
        .Expect(MsgKind::Warn, "GetSijou")
        .Expect(MsgKind::Warn, "main_ERR")
        .Expect(MsgKind::Info, "処理が中断されました。");
    EXPECT_TRUE(Main());
    EXPECT_TRUE(MainFrame().isVisible());
    EXPECT_EQ(LoginFlag(market), "1") << "the program runs on, signed in";
    MainFrame().close();
    EXPECT_EQ(LoginFlag(market), "0");
}

// How long a started program, or the virtual display, may take to come up or go: each wait
// ends as soon as what it waits for is there, so only a loaded machine (or a sanitizer
// build) comes near these.
constexpr int kProgramWaitMs = 120000;
// Used for the start of a process, which needs less time than the program's own start-up and end.
constexpr int kToolWaitMs = 60000;

// The executable in a program folder of its own.
class ProgramProcess {
  public:
    // Offscreen, or on the X display `display` when one is given.
    explicit ProgramProcess(const std::string& folder, const QString& display = {}) {
        process_.setProgram(QString::fromStdString(folder + "kabuto"));
        process_.setWorkingDirectory(QString::fromStdString(folder));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Offscreen when no display is named, otherwise the X platform on that display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
        process_.setProcessEnvironment(environment);
        // The child's stderr goes to the test's stderr; its stdout is kept in the QProcess and not
        // shown.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // Kills a copy still running when a test stops early, and waits up to 5 s, so it does not keep
    // holding the folder's lock.
    ~ProgramProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool Start() {
        process_.start();
        // True once the process has started, not once the program is up; the tests then wait on
        // the sign-in flag or the window names.
        return process_.waitForStarted(kToolWaitMs);
    }
    QProcess& Process() { return process_; }

  private:
    QProcess process_;
};

TEST_F(StartupTest, TheProgramRunsOncePerFolderAndSignsOutWhenTheSystemEndsIt) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    ASSERT_TRUE(PrepareProgramFolder(market));
    const std::string folder = market.Path();

    ProgramProcess first(folder);
    ASSERT_TRUE(first.Start());
    QElapsedTimer clock;
    clock.start();
    while (LoginFlag(market) != "1" && clock.elapsed() < kProgramWaitMs) QTest::qWait(100);
    ASSERT_EQ(LoginFlag(market), "1") << "the program did not sign in";
    // Gives the first copy a little more time, then checks it is still running before the second
    // copy starts.
    QTest::qWait(300);
    ASSERT_EQ(first.Process().state(), QProcess::Running);

    ProgramProcess second(folder);
    ASSERT_TRUE(second.Start());
    // The second copy in the same folder must end by itself, normally and with code 0, while the
    // first runs on.
    ASSERT_TRUE(second.Process().waitForFinished(kProgramWaitMs)) << "a second copy kept running";
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_EQ(first.Process().state(), QProcess::Running);

    // On Unix this sends SIGTERM, the system's request to end. The program must answer it with a
    // normal exit, code 0, a sign-out and the memo written back.
    first.Process().terminate();
    ASSERT_TRUE(first.Process().waitForFinished(kProgramWaitMs));
    EXPECT_EQ(first.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.Process().exitCode(), 0);
    EXPECT_EQ(LoginFlag(market), "0");
    EXPECT_EQ(ReadText(folder + kMemoFile), MemoFileText(std::string(kMemoAsFound) + "\r\n"));
}

TEST_F(StartupTest, TheMainFramesCaptionReachesTheScreenUnchanged) {
    VirtualDisplay screen;
    // Passed over when no virtual display could be started or xwininfo, which lists the window
    // names, is not installed.
    if (screen.Display().isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "no virtual X display";
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    InstanceLockRelease lock;
    ASSERT_TRUE(PrepareProgramFolder(market));
    const std::string folder = market.Path();

    ProgramProcess program(folder, screen.Display());
    ASSERT_TRUE(program.Start());
    QElapsedTimer clock;
    clock.start();
    QString names;
    // The frame's window may be mapped before its caption is set: wait for the caption itself.
    while (!names.contains(QStringLiteral("\"選択\"")) && clock.elapsed() < kProgramWaitMs) {
        QTest::qWait(200);
        names = screen.WindowNames();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("\"選択\""))) << names.toStdString();
    // Ended the same way as the system would end it, and the sign-out is checked afterwards.
    program.Process().terminate();
    ASSERT_TRUE(program.Process().waitForFinished(kProgramWaitMs));
    EXPECT_EQ(LoginFlag(market), "0");
}

}  // namespace
