#pragma once
// The memo and watch-number stores after ends that are not the program's own close: the
// process killed (kill -9) after an apply of 銘柄修正 or in the middle of the 注目 job or of
// 取消, and the X server gone while the program is idle, after an apply or in the middle of the
// 注目 job. The program runs in a child process (a copy of this test program, running the
// program's own start-up and event loop in the program folder of a small market), offscreen for
// the kills and on a virtual X display (Xvfb) that the test ends for the display's loss. After
// each end, memo.ini and chuumoku.ini agree with the rows, and the next start lists what the rows
// hold, also after its own sign-out; after the display's loss the program has signed out, so the
// next start asks nothing. On SQLite (stores_after_any_end_test) and, for the ends after a save,
// on the throwaway PostgreSQL server (stores_after_any_end_pg_test).
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/main_sequence.h"
#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/signin.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "support/fresh_state.h"
#include "support/market_fixture.h"
#include "support/modal.h"
#include "support/saved_sign_in.h"
#include "support/scripted_sink.h"
#include "support/store_files.h"
#include "support/virtual_display.h"
#include "ui/state.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"
#include "views/state.h"

namespace stores_after_any_end_cases {

// What the program does before its end.
enum class Act { Idle, Apply, WatchJob, CancelJob };
// How it ends.
enum class End { Kill, DisplayGone };

struct Case {
    const char* name;
    Act act;
    End end;
};

inline const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"killed_after_an_apply", Act::Apply, End::Kill},
        {"killed_in_the_middle_of_the_watch_job", Act::WatchJob, End::Kill},
        {"killed_in_the_middle_of_taking_watch_numbers_back", Act::CancelJob, End::Kill},
        {"display_gone_while_idle", Act::Idle, End::DisplayGone},
        {"display_gone_after_an_apply", Act::Apply, End::DisplayGone},
        {"display_gone_in_the_middle_of_the_watch_job", Act::WatchJob, End::DisplayGone},
    };
    return cases;
}

// The market's list: rows 5 to 16 are the ordinary issues 1301 to 1312.
constexpr int kFirstOrdinaryRow = 5;
constexpr int kLastOrdinaryRow = 16;
constexpr int kOrdinaryIssues = kLastOrdinaryRow - kFirstOrdinaryRow + 1;
// A job is held (and ended) once its store holds this many of its issues.
constexpr int kDoneAtTheEnd = 3;
constexpr const char* kWatchNumber = "7";
constexpr const char* kAppliedWatch = "5";
constexpr const char* kAppliedMemo = "強制終了後も残るメモ";

// Between the test and the program it starts: what to do and in which folder, and the files
// in which the program says that it has done it and which boxes it showed.
constexpr const char* kChildActVariable = "KABUTO_STORES_CHILD_ACT";
constexpr const char* kChildFolderVariable = "KABUTO_STORES_CHILD_FOLDER";
constexpr const char* kActedFile = "child-acted.txt";
constexpr const char* kBoxesFile = "child-boxes.txt";
constexpr const char* kActed = "acted";
constexpr const char* kChildTest = "StoresChild.DISABLED_RunsTheProgram";

// How long the program may take to come up and act, and to end: each wait ends as soon as
// what it waits for is there, so only a loaded machine (or a sanitizer build) comes near these.
constexpr int kActWaitMs = 180000;
constexpr int kEndWaitMs = 60000;
constexpr int kWindowWaitMs = 30000;

inline std::string FileText(const std::string& path) {
    std::string bytes;
    return ReadWholeFile(path, bytes) ? bytes : std::string();
}

// --- the program's side: the child process ----------------------------------------------------

// Passes every box to the scripted sink and notes its text in the folder, line by line, where
// the test reads it after the end.
class NotingSink : public MessageSink {
  public:
    explicit NotingSink(ScriptedSink& sink) : sink_(sink) { SetMessageSink(this); }
    ~NotingSink() override { SetMessageSink(&sink_); }
    int Show(MsgKind kind, const std::string& text, const std::string& title) override {
        noted_ += text + "\n";
        std::string error;
        WriteFileAtomically(AppPath() + kBoxesFile, noted_, error);
        return sink_.Show(kind, text, title);
    }

  private:
    ScriptedSink& sink_;
    std::string noted_;
};

inline void SayActed(const std::string& word = kActed) {
    std::string error;
    WriteFileAtomically(AppPath() + kActedFile, word, error);
}

inline FlexGrid& ListGrid() {
    return SelectionWindow().Grid();
}

inline std::string IdOfRow(int row) {
    const int position = std::stoi(ListGrid().TextMatrix(row, 0)) - 1;
    return FieldText(IssueList().IssueListRecordset->Row(position).at(kField銘柄ID));
}

inline void SelectOrdinaryRows(int last) {
    ListGrid().SetRow(kFirstOrdinaryRow);
    ListGrid().SetRowSel(last);
    CollectSelectedRows(ListGrid());
}

// How many of the issues a watch store's text gives the number (or, not watching, none).
inline int WatchesDone(const std::string& store, const std::vector<std::string>& ids,
                       bool watching) {
    int done = 0;
    for (const std::string& id : ids)
        done += (FindIssueValue(store, id) == kWatchNumber) == watching;
    return done;
}

// Lets the message loop turn for a while, or until done says so.
inline void TurnLoop(int ms, const std::function<bool()>& done = {}) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(done && done())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The job is held in its middle: once its store holds the number (or none) for kDoneAtTheEnd of
// its issues, at the next turn of the message loop, which the job takes while the next issue's
// UPDATE waits for its COMMIT. There the loop keeps turning, so that the display's loss reaches
// the program, until the end comes; the test hears of it once the store's file holds as much
// (or after a while, when it never does).
inline void HoldTheJobInItsMiddle(std::vector<std::string> ids, bool watching) {
    auto* hold = new QTimer(qApp);
    hold->setInterval(0);
    QObject::connect(hold, &QTimer::timeout, [hold, ids, watching] {
        if (WatchesDone(TextStores().ChuumokuText, ids, watching) < kDoneAtTheEnd) return;
        hold->stop();
        TurnLoop(2000, [&] {
            const std::string file = FromCp932(FileText(AppPath() + "chuumoku.ini"));
            return WatchesDone(KeepIssueValueLines(file), ids, watching) >= kDoneAtTheEnd;
        });
        SayActed();
        TurnLoop(kActWaitMs);
        std::_Exit(EXIT_FAILURE);
    });
    hold->start();
}

inline void Apply() {
    SelectOrdinaryRows(kFirstOrdinaryRow);
    const std::string id = IdOfRow(kFirstOrdinaryRow);
    AnswerNextModalNamed(
        QStringLiteral("FRM_銘柄修正"),
        [id](QWidget* window) {
            window->findChild<QLineEdit*>("TXT_メモ")->setText(QString::fromUtf8(kAppliedMemo));
            auto* watch = window->findChild<QCheckBox*>("CHK_注目");
            if (!watch->isChecked()) watch->click();
            window->findChild<QLineEdit*>("TXT_注目")->setText(kAppliedWatch);
            window->findChild<QAbstractButton*>("CMD_適用")->click();
            std::string statement = "SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?";
            RecordsetPtr row;
            const bool read = ExecuteSql(Database().DailyConnection, statement, row, {id});
            window->findChild<QAbstractButton*>("CMD_cancel")->click();
            const std::string verdict =
                read && row->RecordCount() == 1 && row->Text(0) == kAppliedMemo
                    ? kActed
                    : "the apply did not reach the row";
            // Said once the program has waited for the user's next step.
            QTimer::singleShot(200, [verdict] { SayActed(verdict); });
        },
        kWindowWaitMs);
    SelectionWindow().MenuItem("MNU_銘柄修正")->trigger();
}

inline void WatchJob() {
    SelectOrdinaryRows(kLastOrdinaryRow);
    std::vector<std::string> ids;
    for (int row = kFirstOrdinaryRow; row <= kLastOrdinaryRow; ++row) ids.push_back(IdOfRow(row));
    AnswerNextModalNamed(
        QStringLiteral("FRM_注目"),
        [ids](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("TXT_注目")->setText(kWatchNumber);
            HoldTheJobInItsMiddle(ids, true);
            dialog->findChild<QAbstractButton*>("CMD_OK")->click();
        },
        kWindowWaitMs);
    Selection().Routines.ShowChuumokuDialog();
}

inline void CancelJob() {
    SelectOrdinaryRows(kLastOrdinaryRow);
    std::vector<std::string> ids;
    for (int row = kFirstOrdinaryRow; row <= kLastOrdinaryRow; ++row) ids.push_back(IdOfRow(row));
    HoldTheJobInItsMiddle(ids, false);
    Selection().Routines.ClearChuumoku();
}

// The program as it runs for the user, in the folder the test named, acting once its event loop
// runs; it ends only as the test ends it.
inline void RunTheProgramAndAct() {
    const char* act = std::getenv(kChildActVariable);
    const char* folder = std::getenv(kChildFolderVariable);
    if (!act || !folder) GTEST_SKIP() << "run by the tests of the ends only";
    SetAppPath(folder);
    ScriptedSink sink;
    NotingSink noting(sink);
    const Act what = static_cast<Act>(std::atoi(act));
    const std::string count = std::to_string(kOrdinaryIssues);
    if (what == Act::WatchJob) sink.Expect(MsgKind::OkCancel, count + "銘柄を注目登録しますか？");
    if (what == Act::CancelJob) sink.Expect(MsgKind::OkCancel, count + "銘柄を注目解除しますか？");
    auto* starter = new QTimer(qApp);
    starter->setInterval(20);
    QObject::connect(starter, &QTimer::timeout, [starter, what] {
        if (QThread::currentThread()->loopLevel() < 1 || !MainFrameExists() ||
            !MainFrame().isVisible())
            return;
        starter->stop();
        // In the order of Act.
        const std::function<void()> steps[] = {[] { SayActed(); }, Apply, WatchJob, CancelJob};
        steps[static_cast<int>(what)]();
    });
    starter->start();
    // A program the test no longer waits for ends by itself.
    QTimer::singleShot(kActWaitMs + kEndWaitMs, [] { std::_Exit(EXIT_FAILURE); });
    RunProgram();
}

// --- the test's side ------------------------------------------------------------------------

inline std::string CaseName(const testing::TestParamInfo<std::tuple<TestEngine, int>>& info) {
    return Cases().at(std::get<1>(info.param)).name;
}

class StoresAfterAnyEnd : public testing::TestWithParam<std::tuple<TestEngine, int>> {
  protected:
    void SetUp() override {
        market_ = std::make_unique<MarketFixture>(std::get<0>(GetParam()),
                                                  MarketFixture::SmallMarket(), false);
        KABUTO_REQUIRE_MARKET(*market_);
        ResetAllState();
        SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
        SetProgramEnd([] {});
    }
    void TearDown() override {
        DestroyMainFrame();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetProgramEnd(nullptr);
        ReleaseInstanceLock();
        ResetAllState();
        market_.reset();
    }

    const Case& CaseOfTest() const { return Cases().at(std::get<1>(GetParam())); }

    RecordsetPtr Daily(const std::string& statement) {
        RecordsetPtr rows;
        std::string error;
        EXPECT_TRUE(RunCatalogSql(
            CatalogConnectionString(market_->Prefix(), PriceCatalogName(kDailyCatalog)), statement,
            {}, &rows, error))
            << statement << ": " << error;
        return rows;
    }

    KeptByIssue Rows() { return RowsKept(market_->Prefix()); }
    KeptByIssue Stores() { return StoresKept(Rows()); }
    // The list of the next start, issue by issue.
    static KeptByIssue Listed() {
        KeptByIssue listed;
        for (int row = 1; row < ListGrid().Rows(); ++row)
            listed[IdOfRow(row)] = {ListGrid().TextMatrix(row, kListWatchColumn),
                                    ListGrid().TextMatrix(row, kListGridCols - 1)};
        return listed;
    }

    // Taken back by 取消: every ordinary issue watched, in its row and in the store.
    void WatchEveryOrdinaryIssue() {
        Daily(std::string("UPDATE TBL銘柄属性 SET 注目 = ") + kWatchNumber +
              " WHERE 市場コード <> '100'");
        std::string store;
        for (const auto& [id, kept] : Rows())
            if (!kept.Watch.empty()) store += id + "\t" + kept.Watch + "\r\n";
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(AppPath() + "chuumoku.ini", ToCp932(store), error))
            << error;
    }

    // The program started in a child process, acting as the case says, then ended so.
    void RunAndEnd() {
        const Case& c = CaseOfTest();
        std::unique_ptr<VirtualDisplay> screen;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildActVariable, QString::number(static_cast<int>(c.act)));
        environment.insert(kChildFolderVariable, QString::fromStdString(AppPath()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (c.end == End::DisplayGone) {
            screen = std::make_unique<VirtualDisplay>();
            ASSERT_FALSE(screen->Display().isEmpty()) << "no virtual X display (Xvfb)";
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), screen->Display());
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=") + kChildTest,
                       QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(program.waitForStarted(kEndWaitMs));
        QElapsedTimer clock;
        clock.start();
        std::string acted;
        while (acted.empty() && program.state() == QProcess::Running &&
               clock.elapsed() < kActWaitMs) {
            program.waitForFinished(50);
            acted = FileText(AppPath() + kActedFile);
        }
        if (acted != kActed) program.kill();
        ASSERT_EQ(acted, kActed) << "the program did not act";
        if (c.end == End::Kill) {
            ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        } else {
            screen.reset();
        }
        ASSERT_TRUE(program.waitForFinished(kEndWaitMs)) << "the program did not end";
        if (c.end == End::DisplayGone) {
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program crashed";
        }
    }

    // The boxes the program showed, one text a line.
    std::string BoxesShown() { return FileText(AppPath() + kBoxesFile); }

    // The next start, as the user makes it: the list, then the sign-out.
    void StartAgain(bool signedOut) {
        ResetAllState();
        ScriptedSink sink;
        if (!signedOut) sink.Expect(MsgKind::YesNo, kDoubleSigninMessage, kAnswerYes);
        ASSERT_TRUE(Main());
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Differences(Listed(), Rows()), "") << "the next start's list";
        MainFrame().close();
        EXPECT_EQ(market_->LoginFlag(), "0");
    }

    std::unique_ptr<MarketFixture> market_;
};

TEST_P(StoresAfterAnyEnd, TheStoresKeepWhatTheRowsHold) {
    const Case& c = CaseOfTest();
    if (c.act == Act::CancelJob) WatchEveryOrdinaryIssue();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Differences(Stores(), Rows()), "") << "the stores before the start";
    const KeptByIssue before = Rows();

    RunAndEnd();
    ASSERT_FALSE(HasFatalFailure());

    // The saves reached the rows, and the stores followed them.
    const KeptByIssue rows = Rows();
    int changed = 0;
    for (const auto& [id, kept] : rows) changed += !(before.at(id) == kept);
    if (c.act == Act::Apply) EXPECT_EQ(changed, 1);
    if (c.act == Act::WatchJob || c.act == Act::CancelJob) EXPECT_EQ(changed, kDoneAtTheEnd);
    EXPECT_EQ(Differences(Stores(), rows), "") << "memo.ini and chuumoku.ini after the end";

    if (c.end == End::DisplayGone) {
        EXPECT_EQ(market_->LoginFlag(), "0") << "the program did not sign out";
        const std::string expected =
            c.act == Act::WatchJob ? std::to_string(kOrdinaryIssues) + "銘柄を注目登録しますか？\n"
                                   : "";
        EXPECT_EQ(BoxesShown(), expected) << "a box at the display's loss";
    }

    StartAgain(c.end == End::DisplayGone);
    EXPECT_EQ(Differences(Stores(), Rows()), "") << "the stores after the next sign-out";
}

inline auto AllCases() {
    return testing::Range(0, static_cast<int>(Cases().size()));
}

// The ends after a save: on the shared server too.
inline std::vector<int> CasesAfterSaves() {
    std::vector<int> saves;
    for (int i = 0; i < static_cast<int>(Cases().size()); ++i)
        if (Cases()[i].act != Act::Idle) saves.push_back(i);
    return saves;
}

}  // namespace stores_after_any_end_cases

// The program's side, run only in the child process that the tests start.
TEST(StoresChild, DISABLED_RunsTheProgram) {
    stores_after_any_end_cases::RunTheProgramAndAct();
}
