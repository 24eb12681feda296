#pragma once
// The program's end asked for in the middle of every job that lets the message loop run, by
// the system (SIGTERM) and by the main window's close, on SQLite (ending_during_jobs_test) and,
// for the jobs that write, on the throwaway PostgreSQL server (ending_during_jobs_pg_test).
//
// The whole program runs in this process through RunProgram, in the program folder of a small
// market with a saved sign-in. Each job is started from the event loop as the user starts it
// (a menu item, a window's button, or the routine of an item the menus hide) and the end is
// asked for at its middle, and once more as the program hears of it. Then the program has
// ended once, signed out, with no box after the request (the close's own would be the one
// allowed, and none is due here), no sign-in window after it and no statement after the
// sign-out; each issue's rows are written whole or not at all, and the text stores written at
// the close agree with them.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "acquisition/download_fixture.h"
#include "acquisition/text_data_window.h"
#include "app/main_sequence.h"
#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/round_trips.h"
#include "foundation/settings.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "maintenance/data_table_rows.h"
#include "maintenance/data_table_window.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "screening/atec_file.h"
#include "support/fresh_state.h"
#include "support/market_fixture.h"
#include "support/modal.h"
#include "support/saved_sign_in.h"
#include "support/scripted_sink.h"
#include "ui/progress_window.h"
#include "ui/state.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"
#include "views/state.h"

namespace ending_during_jobs_cases {

enum class EndWay { Signal, Close };

// The market's list: rows 1 to 4 the index issues, 5 to 16 the ordinary issues 1301 to 1312,
// 17 and 18 a joined listing.
constexpr int kFirstOrdinaryRow = 5;
constexpr int kLastOrdinaryRow = 16;
constexpr int kOrdinaryIssues = kLastOrdinaryRow - kFirstOrdinaryRow + 1;
// An issue job is stopped once it has done this many of them.
constexpr int kDoneAtTheEnd = 3;
constexpr const char* kWatchNumber = "7";
// How long the program may take to end once it was asked to, and to get there.
constexpr auto kEndWait = std::chrono::seconds(60);
constexpr auto kJobWait = std::chrono::seconds(180);
constexpr int kWindowWaitMs = 30000;

// Ends the test process when the program neither ends nor goes on: a close that waits for
// threads that wait for it holds the event loop for good.
class Watchdog {
  public:
    explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void KillOnFailure(qint64 serverPid) { serverPid_ = serverPid; }
    void EndAsked() {
        {
            const std::lock_guard lock(mutex_);
            asked_ = true;
        }
        changed_.notify_all();
    }

  private:
    void Watch() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kJobWait, [this] { return done_ || asked_; })) Fail("job");
        if (done_) return;
        if (!changed_.wait_for(lock, kEndWait, [this] { return done_; })) Fail("end");
    }
    void Fail(const char* stage) {
        std::fprintf(stderr, "%s: the program did not %s in time\n", what_.c_str(),
                     std::strcmp(stage, "end") == 0 ? "end" : "reach the job's middle");
        // A data server would outlive the test, and hold its output open.
        if (const qint64 server = serverPid_.load()) ::kill(static_cast<pid_t>(server), SIGKILL);
        std::_Exit(EXIT_FAILURE);
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool asked_ = false;
    std::atomic<qint64> serverPid_ = 0;
    std::thread thread_;
};

// Passes every box to the scripted sink and runs an action once a given one was answered, as
// the user's next step.
class SinkWithStep : public MessageSink {
  public:
    explicit SinkWithStep(ScriptedSink& sink) : sink_(sink) { SetMessageSink(this); }
    ~SinkWithStep() override { SetMessageSink(&sink_); }
    void After(std::string text, std::function<void()> step) {
        text_ = std::move(text);
        step_ = std::move(step);
    }
    int Show(MsgKind kind, const std::string& text, const std::string& title) override {
        const int answer = sink_.Show(kind, text, title);
        if (step_ && text == text_) std::exchange(step_, nullptr)();
        return answer;
    }

  private:
    ScriptedSink& sink_;
    std::string text_;
    std::function<void()> step_;
};

class EndingDuringJobs;

// One row of the table: a job, started in the running program and ended in its middle.
struct Job {
    const char* name;
    bool writes;  // run on PostgreSQL too
    // Before the start: rows, files and settings of the program folder.
    std::function<void(EndingDuringJobs&)> arrange;
    // In the event loop, as the user starts the job; it asks for the end at the job's middle.
    std::function<void(EndingDuringJobs&)> start;
    // After the end: what the job left.
    std::function<void(EndingDuringJobs&)> check;
};

const std::vector<Job>& Jobs();

class EndingDuringJobs : public testing::TestWithParam<std::tuple<TestEngine, int, EndWay>> {
  public:
    // --- the program's side --------------------------------------------------------------

    // Asks for the end as the way of this case does. It reaches the program at the next turn
    // of whatever loop runs then: a step taken at once comes first, as a click the user made
    // just as the end was asked for.
    void AskForEnd() {
        if (asked_) return;
        asked_ = true;
        watchdog_->EndAsked();
        RequestEnd();
    }
    void RequestEnd() {
        if (std::get<2>(GetParam()) == EndWay::Signal) {
            std::raise(SIGTERM);
        } else {
            // As the window system delivers it.
            QTimer::singleShot(0, qApp, [] {
                if (MainFrameExists()) MainFrame().close();
            });
        }
    }
    // The end asked for once the progress window's bar reached its value, or the job its count.
    void AskForEndAt(std::function<bool()> reached) {
        QProgressBar* bar = ProgressWindow().Bar();
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [this, reached](int) {
            if (reached()) AskForEnd();
        });
    }
    void AskForEndAfterIssues(int32_t done) {
        AskForEndAt([done] { return Progress().ProgressCount >= done; });
    }
    // Runs the step on the window of this name once it is the modal one.
    static void WhenShown(const char* name, std::function<void(QWidget*)> step) {
        AnswerNextModalNamed(QString::fromUtf8(name), std::move(step), kWindowWaitMs);
    }
    // The end asked for on the window of this name, then its button pressed at once.
    void EndOnWindow(const char* name, const char* button = nullptr) {
        WhenShown(name, [this, button](QWidget* window) {
            AskForEnd();
            if (button) window->findChild<QAbstractButton*>(QString::fromUtf8(button))->click();
        });
    }
    static void Menu(const char* item) { SelectionWindow().MenuItem(item)->trigger(); }
    // A command the menus hide, started as its item would start it.
    template <typename Routine, typename... Args>
    static void Command(Routine SelectionRoutines::*routine, Args... args) {
        CollectSelectedRows(Grid());
        (Selection().Routines.*routine)(args...);
    }
    static FlexGrid& Grid() { return SelectionWindow().Grid(); }
    static void SelectListRows(int first, int last) {
        Grid().SetRow(first);
        Grid().SetRowSel(last);
    }
    static std::string IdOfRow(int row) {
        const int position = std::stoi(Grid().TextMatrix(row, 0)) - 1;
        return FieldText(IssueList().IssueListRecordset->Row(position).at(0));
    }
    static std::vector<std::string> IdsOfRows(int first, int last) {
        std::vector<std::string> ids;
        for (int row = first; row <= last; ++row) ids.push_back(IdOfRow(row));
        return ids;
    }
    ScriptedSink& Sink() { return sink_; }
    SinkWithStep& Steps() { return steps_; }

    // --- the folder's side, before the start and after the end ---------------------------

    const MarketFixture& Market() const { return *market_; }
    TestEngine Engine() const { return std::get<0>(GetParam()); }
    std::string Catalog(const char* name) const {
        return CatalogConnectionString(market_->Prefix(), PriceCatalogName(name));
    }
    RecordsetPtr Sql(const char* catalog, const std::string& statement,
                     const std::vector<FieldValue>& parameters = {}) {
        RecordsetPtr rows;
        std::string error;
        EXPECT_TRUE(RunCatalogSql(Catalog(catalog), statement, parameters, &rows, error))
            << statement << ": " << error;
        return rows;
    }
    RecordsetPtr Daily(const std::string& statement,
                       const std::vector<FieldValue>& parameters = {}) {
        return Sql(kDailyCatalog, statement, parameters);
    }
    std::vector<std::string> DailyIds(const std::string& where) {
        return FirstColumnTexts(
            Daily("SELECT 銘柄ID FROM TBL銘柄属性 " + where + " ORDER BY 銘柄ID"));
    }
    // The settings file with changes, as a settings window saves them.
    static void SaveSettings(const std::function<void(SetteiRecord&)>& change) {
        LogonPair pair{MarketFixture::kUserId, MarketFixture::kPassword};
        LoadSettei(pair);
        change(Settei().Record);
        pair = {MarketFixture::kUserId, MarketFixture::kPassword};
        ASSERT_TRUE(SaveSettei(pair));
        Settei() = SetteiState{};
    }
    static void WriteFile(const std::string& name, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(AppPath() + name, bytes, error)) << error;
    }
    // The ordinary issues the job went through, read from the list when it started.
    std::vector<std::string> jobIds;
    std::unique_ptr<FakeDataServer> server;
    std::string note;  // anything the start keeps for the check

  protected:
    void SetUp() override {
        market_ = std::make_unique<MarketFixture>(Engine(), MarketFixture::SmallMarket(), false);
        KABUTO_REQUIRE_MARKET(*market_);
        ResetAllState();
        SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
        SetProgramEnd([this] {
            ++programEnds_;
            roundTripsAtEnd_ = RoundTripCount();
            QCoreApplication::exit(0);
        });
        qApp->installEventFilter(&watcher_);
    }
    void TearDown() override {
        qApp->removeEventFilter(&watcher_);
        DestroyMainFrame();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetProgramEnd(nullptr);
        ReleaseInstanceLock();
        server.reset();
        ResetAllState();
        market_.reset();
    }

    const Job& JobOfCase() const { return Jobs().at(std::get<1>(GetParam())); }

    // The program run with the job: started once the program's event loop runs.
    void RunWithJob() {
        watchdog_ = std::make_unique<Watchdog>(JobOfCase().name);
        if (server) watchdog_->KillOnFailure(server->ProcessId());
        auto* starter = new QTimer;
        starter->setInterval(20);
        QObject::connect(starter, &QTimer::timeout, [this, starter] {
            if (QThread::currentThread()->loopLevel() < 1 || !MainFrameExists() ||
                !MainFrame().isVisible())
                return;
            starter->stop();
            starter->deleteLater();
            JobOfCase().start(*this);
        });
        starter->start();
        RunProgram();
        // A request made while the end waited may still be on its way: it finds the program
        // closed, here as in a program whose process has ended.
        QCoreApplication::processEvents();
        roundTripsAfter_ = RoundTripCount();
        watchdog_.reset();
    }

    // Notes the boxes shown when the program hears of the end (a box it showed before that,
    // for a click the user made meanwhile, is the job's as ever), and counts the sign-in
    // windows shown after the request.
    class Watcher : public QObject {
      public:
        explicit Watcher(EndingDuringJobs& test) : test_(test) {}

      protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (!test_.asked_) return false;
            if (event->type() == QEvent::Show && watched->objectName() == "FRM_Logon")
                ++test_.signInWindowsAfterRequest_;
            if (event->type() == QEvent::Close && !test_.heard_ && MainFrameExists() &&
                watched == &MainFrame()) {
                test_.heard_ = true;
                test_.boxesAtRequest_ = test_.sink_.Shown().size();
                // The user asks again while the end waits for the job.
                test_.RequestEnd();
            }
            return false;
        }

      private:
        EndingDuringJobs& test_;
    };

    std::string LoginFlag() { return market_->LoginFlag(); }

    std::unique_ptr<MarketFixture> market_;
    ScriptedSink sink_;
    SinkWithStep steps_{sink_};
    Watcher watcher_{*this};
    std::unique_ptr<Watchdog> watchdog_;
    bool asked_ = false;
    bool heard_ = false;  // the program has heard of the end
    size_t boxesAtRequest_ = 0;
    int signInWindowsAfterRequest_ = 0;
    int programEnds_ = 0;
    uint64_t roundTripsAtEnd_ = 0;
    uint64_t roundTripsAfter_ = 0;
};

// --- the checks of what a job left -------------------------------------------------------------

// The issues of a job that did its work on some of them and stopped before the others.
inline void ExpectStoppedMidway(int done, int total, const char* what) {
    EXPECT_GT(done, 0) << what << ": the job did not reach its middle";
    EXPECT_LT(done, total) << what << ": the job was not stopped";
}

// Each issue's watch number written or not, the row and chuumoku.ini alike.
inline void CheckWatchNumbers(EndingDuringJobs& test, const std::string& wanted) {
    TextStores().ChuumokuText = GetChuumoku();
    const std::string before = wanted == kWatchNumber ? "" : kWatchNumber;
    int done = 0;
    for (const std::string& id : test.jobIds) {
        RecordsetPtr row = test.Daily("SELECT 注目 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
        ASSERT_TRUE(row && row->RecordCount() == 1) << id;
        const int64_t stored = IsNull(row->Field(0)) ? 0 : static_cast<int64_t>(row->Number(0));
        const std::string kept = FindChuumoku(id);
        const bool written = stored == (wanted.empty() ? 0 : std::stoll(wanted));
        done += written;
        EXPECT_EQ(kept, written ? wanted : before) << id << " stored " << stored;
    }
    ExpectStoppedMidway(done, kOrdinaryIssues, "watch numbers");
}

// Each issue's rows in the daily, weekly and monthly catalogs gone with its attribute row, or
// all still there.
inline void CheckDeletions(EndingDuringJobs& test) {
    int deleted = 0;
    for (const std::string& id : test.jobIds) {
        std::vector<int64_t> counts;
        const std::pair<const char*, const char*> tables[] = {{kDailyCatalog, "TBL銘柄属性"},
                                                              {kDailyCatalog, "TBL日次"},
                                                              {kWeeklyCatalog, "TBL週次"},
                                                              {kMonthlyCatalog, "TBL月次"}};
        for (const auto& [catalog, table] : tables) {
            RecordsetPtr rows = test.Sql(
                catalog, std::string("SELECT COUNT(*) FROM ") + table + " WHERE 銘柄ID = ?", {id});
            counts.push_back(rows ? static_cast<int64_t>(rows->Number(0)) : -1);
        }
        const bool gone = counts == std::vector<int64_t>(4, 0);
        deleted += gone;
        if (gone) continue;
        for (int64_t count : counts) EXPECT_GT(count, 0) << id << ": deleted in part";
    }
    ExpectStoppedMidway(deleted, kOrdinaryIssues, "deletion");
}

// "ATec.dat" holds the records of exactly the issues whose rows the run committed, in order.
inline void CheckAnalysisRun(EndingDuringJobs& test) {
    const std::vector<std::string> written = test.DailyIds("WHERE 上昇率 IS NOT NULL");
    std::string bytes;
    std::string error;
    ASSERT_TRUE(ReadRegularFile(AppPath() + kATecFileName, bytes, error)) << error;
    std::vector<std::string> recorded;
    for (const ATecRecord& record : ParseATec(bytes)) recorded.push_back(record.銘柄ID);
    EXPECT_EQ(recorded, written);
    ExpectStoppedMidway(static_cast<int>(written.size()),
                        static_cast<int>(test.DailyIds("").size()), "analysis run");
}

// No archive in the mail-data folder, whole or in part.
inline void CheckNoArchiveKept() {
    const QDir folder(QString::fromStdString(MailDataFolder()));
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// Every printed file whole; a print under way when the end came is finished.
inline void CheckPrintsWhole(bool printing) {
    const QDir folder(QString::fromStdString(AppPath()));
    const QStringList printed = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    if (printing) {
        EXPECT_EQ(printed.size(), 1);
    }
    for (const QString& name : printed) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(AppPath() + name.toStdString(), bytes));
        EXPECT_NE(bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0), std::string::npos)
            << name.toStdString() << " cut short";
    }
}

// --- the table ---------------------------------------------------------------------------------

inline void None(EndingDuringJobs&) {}

// The ordinary issues selected for an issue job, and kept for its check.
inline void SelectOrdinaryIssues(EndingDuringJobs& test) {
    EndingDuringJobs::SelectListRows(kFirstOrdinaryRow, kLastOrdinaryRow);
    test.jobIds = EndingDuringJobs::IdsOfRows(kFirstOrdinaryRow, kLastOrdinaryRow);
}

// A window of the menu, open when the end comes; then its button, where one is named.
inline Job OpenWindow(const char* name, const char* item, const char* window,
                      const char* button = nullptr) {
    return {name, false, None,
            [item, window, button](EndingDuringJobs& test) {
                EndingDuringJobs::SelectListRows(kFirstOrdinaryRow, kFirstOrdinaryRow + 1);
                test.EndOnWindow(window, button);
                EndingDuringJobs::Menu(item);
            },
            None};
}

inline std::string TextBars(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "x,%04d/%02d/%02d,1,2,1,%d,10\r\n", 1990 + i / 336,
                      i / 28 % 12 + 1, i % 28 + 1, i % 500 + 1);
        text += line;
    }
    return text;
}

// The download's sign-in window answered with the data server's pair, not saved.
inline void SignInForDownload() {
    EndingDuringJobs::WhenShown("FRM_Logon", [](QWidget* window) {
        window->findChild<QLineEdit*>("TXT_UID")->setText(QString::fromUtf8(kUid));
        window->findChild<QLineEdit*>("TXT_UPW")->setText(QString::fromUtf8(kPassword));
        window->findChild<QCheckBox*>("CHK_SavePW")->setChecked(false);
        window->findChild<QAbstractButton*>("CMD_OK")->click();
    });
}

// The end asked for once the data server has the request of the file.
inline void AskForEndOnRequest(EndingDuringJobs& test, const std::string& file) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&test, poll, file] {
        for (const std::string& line : test.server->Requests()) {
            if (line.rfind("GET /" + file + "?", 0) != 0) continue;
            poll->stop();
            poll->deleteLater();
            test.AskForEnd();
            return;
        }
    });
    poll->start();
}

// A data server whose answer to the file never comes whole, with the download's pair asked for.
inline void ArrangeDownload(EndingDuringJobs& test, const std::string& faults) {
    test.server = std::make_unique<FakeDataServer>(AppPath() + "server");
    ASSERT_GT(test.server->Port(), 0);
    EndingDuringJobs::WriteFile(kDataServerFileName, test.server->Address() + "\n");
    test.server->Serve("datalist.txt", "20300108;");
    test.server->Serve("20300108.zip", std::string(4096, 'z'));
    test.server->Faults(faults);
    EndingDuringJobs::SaveSettings([](SetteiRecord& record) { record.UserSettei.CHK_DGAuto = 0; });
}

inline Job Download(const char* name, const char* faults, const char* file) {
    return {name, false, [faults](EndingDuringJobs& test) { ArrangeDownload(test, faults); },
            [file](EndingDuringJobs& test) {
                SignInForDownload();
                AskForEndOnRequest(test, file);
                EndingDuringJobs::Command(&SelectionRoutines::AcquireData, true);
            },
            [](EndingDuringJobs&) { CheckNoArchiveKept(); }};
}

inline const std::vector<Job>& Jobs() {
    static const std::vector<Job> jobs = {
        {"watch numbers given", true, None,
         [](EndingDuringJobs& test) {
             SelectOrdinaryIssues(test);
             test.Sink().Expect(MsgKind::OkCancel,
                                std::to_string(kOrdinaryIssues) + "銘柄を注目登録しますか？");
             EndingDuringJobs::WhenShown("FRM_注目", [&test](QWidget* dialog) {
                 dialog->findChild<QLineEdit*>("TXT_注目")->setText(kWatchNumber);
                 test.AskForEndAfterIssues(kDoneAtTheEnd);
                 dialog->findChild<QAbstractButton*>("CMD_OK")->click();
             });
             EndingDuringJobs::Command(&SelectionRoutines::ShowChuumokuDialog);
         },
         [](EndingDuringJobs& test) { CheckWatchNumbers(test, kWatchNumber); }},
        {"watch numbers taken back", true,
         [](EndingDuringJobs& test) {
             test.Daily("UPDATE TBL銘柄属性 SET 注目 = " + std::string(kWatchNumber) +
                        " WHERE 市場コード <> '100'");
             std::string store;
             for (const std::string& id : test.DailyIds("WHERE 市場コード <> '100'"))
                 store += id + "\t" + kWatchNumber + "\r\n";
             EndingDuringJobs::WriteFile("chuumoku.ini", store);
         },
         [](EndingDuringJobs& test) {
             SelectOrdinaryIssues(test);
             test.Sink().Expect(MsgKind::OkCancel,
                                std::to_string(kOrdinaryIssues) + "銘柄を注目解除しますか？");
             test.AskForEndAfterIssues(kDoneAtTheEnd);
             EndingDuringJobs::Command(&SelectionRoutines::ClearChuumoku);
         },
         [](EndingDuringJobs& test) { CheckWatchNumbers(test, ""); }},
        {"issues deleted", true, None,
         [](EndingDuringJobs& test) {
             SelectOrdinaryIssues(test);
             test.Sink().Expect(MsgKind::OkCancel,
                                std::to_string(kOrdinaryIssues) + "銘柄を削除しますか？");
             test.AskForEndAfterIssues(kDoneAtTheEnd);
             EndingDuringJobs::Command(&SelectionRoutines::DeleteSelectedIssues);
         },
         CheckDeletions},
        {"a volume typed in the data table, then OK", true, None,
         [](EndingDuringJobs& test) {
             EndingDuringJobs::SelectListRows(kFirstOrdinaryRow, kFirstOrdinaryRow);
             test.jobIds = {EndingDuringJobs::IdOfRow(kFirstOrdinaryRow)};
             EndingDuringJobs::WhenShown(kDataTableFormName, [&test](QWidget* modal) {
                 auto& table = dynamic_cast<FRM_データ表&>(*modal);
                 FlexGrid& rows = table.Grid();
                 const std::string date = rows.TextMatrix(1, kDtColDate);
                 std::string volume = rows.TextMatrix(1, kDtColVolume);
                 std::erase(volume, ',');
                 test.note =
                     date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "|" + volume;
                 rows.SetRow(1);
                 rows.SetCol(kDtColVolume);
                 table.FGR_日次_DblClick();
                 auto* editor = table.findChild<QLineEdit*>("TXT_Edit");
                 editor->setText("987654");
                 table.TXT_Edit_LostFocus();
                 test.AskForEnd();
                 table.findChild<QAbstractButton*>("CMD_OK")->click();
             });
             EndingDuringJobs::Menu("MNU_データ表");
         },
         [](EndingDuringJobs& test) {
             const size_t bar = test.note.find('|');
             RecordsetPtr row =
                 test.Daily("SELECT 出来高 FROM TBL日次 WHERE 銘柄ID = ? AND 日付 = ?",
                            {test.jobIds.at(0), int64_t{std::stoll(test.note.substr(0, bar))}});
             ASSERT_TRUE(row && row->RecordCount() == 1);
             EXPECT_EQ(std::to_string(static_cast<int64_t>(row->Number(0))),
                       test.note.substr(bar + 1))
                 << "the typed volume was saved after the end was asked for";
         }},
        {"a compound search, then OK", false, None,
         [](EndingDuringJobs& test) {
             test.EndOnWindow("FRM_複合検索", "CMD_OK");
             EndingDuringJobs::Menu("MNU_複数条件");
         },
         None},
        {"a text file read", false,
         [](EndingDuringJobs&) {
             QDir().mkpath(QString::fromStdString(AppPath() + "text"));
             EndingDuringJobs::WriteFile("text/bars.txt", TextBars(200000));
         },
         [](EndingDuringJobs& test) {
             EndingDuringJobs::WhenShown("FRM_テキストデータ", [&test](QWidget* modal) {
                 auto& dialog = dynamic_cast<FRM_テキストデータ&>(*modal);
                 dialog.SetDirectoryPath(QString::fromStdString(AppPath() + "text"));
                 auto* files = dialog.findChild<QListWidget*>("FIL_File");
                 const auto found = files->findItems("bars.txt", Qt::MatchExactly);
                 ASSERT_EQ(found.size(), 1);
                 files->setCurrentItem(found.front());
                 // The request comes in while the file is read.
                 test.AskForEnd();
                 dialog.findChild<QAbstractButton*>("CMD_OK")->click();
             });
             EndingDuringJobs::Command(&SelectionRoutines::ShowTextDataWindow);
         },
         None},
        {"the manual analysis at 20 %", true,
         [](EndingDuringJobs&) {
             EndingDuringJobs::SaveSettings([](SetteiRecord& record) {
                 UserSettei& user = record.UserSettei;
                 user.CHK_高値圏006M = user.CHK_高値圏120M = user.CHK_MAx = user.CHK_乖離率D =
                     user.CHK_出増005D = 1;
             });
         },
         [](EndingDuringJobs& test) {
             EndingDuringJobs::WhenShown("FRM_手動分析", [&test](QWidget* window) {
                 window->findChild<QRadioButton*>("OPT_全て")->click();
                 test.AskForEndAt([] {
                     const QProgressBar* bar = ProgressWindow().Bar();
                     return bar->maximum() > 0 && bar->value() * 5 >= bar->maximum();
                 });
                 window->findChild<QAbstractButton*>("CMD_OK")->click();
             });
             EndingDuringJobs::Command(&SelectionRoutines::ShowManualAnalysis);
         },
         CheckAnalysisRun},
        Download("the download during the date list", R"("datalist.txt": {"silent": true})",
                 "datalist.txt"),
        Download("the download during an archive", R"("20300108.zip": {"gate": 20})",
                 "20300108.zip"),
        {"the forward observation", false,
         [](EndingDuringJobs& test) {
             test.Daily(
                 "UPDATE TBL銘柄属性 SET 順次株価 = 500, 順次観測 = '上', 順次法則 = 'ろさ買①' "
                 "WHERE 証券コード = '1301'");
         },
         [](EndingDuringJobs& test) {
             EndingDuringJobs::SelectListRows(1, EndingDuringJobs::Grid().Rows() - 1);
             test.EndOnWindow("FRM_先行観測", "CMD_OK");
             EndingDuringJobs::Menu("MNU_順次");
         },
         None},
        {"a chart printed", false, None,
         [](EndingDuringJobs& test) {
             EndingDuringJobs::SelectListRows(kFirstOrdinaryRow, kFirstOrdinaryRow + 3);
             EndingDuringJobs::Menu("MNU_日足");
             test.Sink().Expect(MsgKind::OkCancel, "印刷を開始しますか？");
             // The user's OK to the question, and the end at once: the print is under way.
             test.Steps().After("印刷を開始しますか？", [&test] { test.AskForEnd(); });
             if (const auto& press = Views().ToolbarCommand) press(19);
         },
         [](EndingDuringJobs&) { CheckPrintsWhole(true); }},
        {"the print dialog, then OK", false, None,
         [](EndingDuringJobs& test) {
             EndingDuringJobs::SelectListRows(kFirstOrdinaryRow, kFirstOrdinaryRow + 1);
             // The question comes before the program has heard of the end: the user's OK to it
             // prints the list whole.
             test.Sink().Expect(MsgKind::OkCancel, "以上の設定で印刷を開始しますか？");
             test.EndOnWindow("FRM_印刷", "CMD_OK");
             EndingDuringJobs::Menu("MNU_印刷");
         },
         [](EndingDuringJobs&) { CheckPrintsWhole(true); }},
        {"an issue's memo applied", true, None,
         [](EndingDuringJobs& test) {
             EndingDuringJobs::SelectListRows(kFirstOrdinaryRow, kFirstOrdinaryRow);
             test.jobIds = {EndingDuringJobs::IdOfRow(kFirstOrdinaryRow)};
             EndingDuringJobs::WhenShown("FRM_銘柄修正", [&test](QWidget* window) {
                 window->findChild<QLineEdit*>("TXT_メモ")->setText("終わり際のメモ");
                 test.AskForEnd();
                 window->findChild<QAbstractButton*>("CMD_適用")->click();
             });
             EndingDuringJobs::Menu("MNU_銘柄修正");
         },
         [](EndingDuringJobs& test) {
             TextStores().MemoText = GetMemo();
             const std::string id = test.jobIds.at(0);
             RecordsetPtr row = test.Daily("SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
             ASSERT_TRUE(row && row->RecordCount() == 1);
             EXPECT_EQ(FindMemo(id), row->Text(0)) << "memo.ini and the row disagree";
         }},
        OpenWindow("the user settings", "MNU_ユーザ設定", "FRM_ユーザ設定", "CMD_OK"),
        OpenWindow("the kagi judgement settings", "MNU_鈎足判定", "FRM_鈎判設定", "CMD_OK"),
        OpenWindow("the issue search", "MNU_銘柄名検索", "FRM_銘柄検索"),
        OpenWindow("the portfolio", "MNU_PF00", "FRM_PF"),
        OpenWindow("the version window", "MNU_バージョン情報", "FRM_バージョン情報"),
    };
    return jobs;
}

TEST_P(EndingDuringJobs, TheProgramEndsOnceAfterTheJobHasStopped) {
    const Job& job = JobOfCase();
    job.arrange(*this);
    ASSERT_FALSE(HasFatalFailure());
    RunWithJob();
    EXPECT_TRUE(asked_) << "the job never reached its middle";
    EXPECT_TRUE(heard_) << "the end never reached the main window";
    EXPECT_EQ(programEnds_, 1);
    EXPECT_EQ(roundTripsAfter_, roundTripsAtEnd_) << "statements after the sign-out";
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(sink_.Shown().size(), boxesAtRequest_) << "boxes after the request";
    EXPECT_EQ(signInWindowsAfterRequest_, 0);
    EXPECT_EQ(LoginFlag(), "0");
    job.check(*this);
}

inline std::string CaseName(
    const testing::TestParamInfo<std::tuple<TestEngine, int, EndWay>>& info) {
    std::string name = Jobs().at(std::get<1>(info.param)).name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + (std::get<2>(info.param) == EndWay::Signal ? "_by_SIGTERM" : "_by_close");
}

inline auto AllJobs() {
    return testing::Range(0, static_cast<int>(Jobs().size()));
}

// The jobs that write rows: on the shared server too.
inline std::vector<int> JobsThatWrite() {
    std::vector<int> writers;
    for (int job = 0; job < static_cast<int>(Jobs().size()); ++job)
        if (Jobs()[job].writes) writers.push_back(job);
    return writers;
}

}  // namespace ending_during_jobs_cases
