// The watch-number job (注目) over 300 issues of a 4,000-issue market on SQLite, as the job runs
// them (per issue the daily catalog's transaction, the row held, the UPDATE through the
// statement road with its session check, the message loop let run, the COMMIT, the list's cell
// and the watch store with its file), then the program's wait for the user, beside the same
// UPDATEs run as bare prepared statements through SQLite's own library, one transaction per
// issue. Before every run, untimed, the issues' rows, the watch store and its file are put back,
// so that both sides change the same rows.
//
// The store holds the job's issues alone (it grows to 300 lines); KABUTO_BENCH_OTHERS_WATCHED
// gives that many other issues a number in it before the job (3698: every other ordinary issue
// of the market, 3,700 lines to rewrite at each issue). KABUTO_BENCH_ISSUES sets another size of
// market, KABUTO_BENCH_WATCHED another number of issues in the job.
//
// Goal: the ratio at most 1.25 times the ratio of the job before its store file was written at
// each issue. Figures on the development machine (RelWithDebInfo, static libraries, five runs of
// 9 to 15 rounds each, alternated, the machine shared with other work): before, ratio 1.69 to 2.32
// (median 2.08), the job 0.62 to 0.91 s; after, ratio 1.81 to 2.29 (median 2.00, 0.96 times),
// the job 0.62 to 0.98 s; with every other issue of the market watched, 1.67 before and 2.07
// after (1.24 times).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "maintenance/issue_deletion.h"
#include "maintenance/watch_registration.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "support/bare_catalog.h"
#include "support/bench_market.h"
#include "support/side_by_side.h"
#include "ui/progress_window.h"
#include "views/chart_commands.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"

namespace {

constexpr int kDays = 20;
constexpr const char* kWatch = "7";

int Setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

// Answers every box as OK and counts the warnings and notes, which a clean run never shows.
class CountingSink : public MessageSink {
  public:
    int Show(MsgKind kind, const std::string& text, const std::string&) override {
        if (kind == MsgKind::Warn || kind == MsgKind::Info) {
            ++complaints;
            lastComplaint = text;
        }
        return kAnswerOk;
    }
    int complaints = 0;
    std::string lastComplaint;
};

struct WatchMarket {
    std::unique_ptr<BenchMarket> Market;
    std::unique_ptr<BareCatalog> Daily;
    std::vector<std::string> Watched;  // the job's issues
    int FirstRow = 0, LastRow = 0;     // and their rows in the list
    std::string StoreBefore;           // the other issues watched before the job
    std::string Error;

    std::string Connection() const {
        return CatalogConnectionString(Market->Prefix(), PriceCatalogName(kDailyCatalog));
    }
    bool Sql(const std::string& statement) {
        return RunCatalogSql(Connection(), statement, {}, nullptr, Error);
    }

    // The list of every issue in the main frame; the job takes the first rows of ordinary
    // issues, as the user selects them.
    bool Open(int watched, int others) {
        if (!Market->Ready()) return false;
        Daily = std::make_unique<BareCatalog>(Market->Prefix(), PriceCatalogName(kDailyCatalog),
                                              BareAccess::Write);
        if (!Daily->Ready()) return false;
        InstallViewsCommands();
        MainFrame().resize(1200, 800);
        FlexGrid& grid = SelectionWindow().Grid();
        if (!ShowIssueList(grid, kListAll)) return false;
        ShowSelectionList();
        // The frame's layout, queued by its first showing, is done before any selection.
        QApplication::processEvents();
        const RecordsetPtr& list = IssueList().IssueListRecordset;
        for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
            const int32_t position = std::stoi(grid.TextMatrix(row, 0)) - 1;
            const std::string id = FieldText(list->Row(position).at(kField銘柄ID));
            if (IsIndexIssue(id)) {
                if (!Watched.empty()) return false;
                continue;
            }
            if (static_cast<int>(Watched.size()) < watched) {
                if (Watched.empty()) FirstRow = row;
                LastRow = row;
                Watched.push_back(id);
            } else if (others-- > 0) {
                StoreBefore += id + "\t" + kWatch + "\r\n";
            }
        }
        return static_cast<int>(Watched.size()) == watched;
    }

    // The job's issues unwatched in their rows and in the store, as before the job.
    bool Restore() {
        std::string ids;
        for (const std::string& id : Watched) ids += (ids.empty() ? "'" : ",'") + id + "'";
        if (!Sql("UPDATE TBL銘柄属性 SET 注目 = NULL WHERE 銘柄ID IN (" + ids + ")")) return false;
        TextStores().ChuumokuText = StoreBefore;
        return WriteFileAtomically(AppPath() + "chuumoku.ini", ToCp932(LineFileText(StoreBefore)),
                                   Error);
    }
};

std::unique_ptr<WatchMarket>& CurrentMarket() {
    static std::unique_ptr<WatchMarket> market;
    return market;
}

WatchMarket* MarketForJob() {
    std::unique_ptr<WatchMarket>& market = CurrentMarket();
    if (market) return market->Market->Ready() ? market.get() : nullptr;
    market = std::make_unique<WatchMarket>();
    // The synthetic market adds a joined listing of two issues to its ordinary ones.
    market->Market = std::make_unique<BenchMarket>(
        TestEngine::Sqlite, MarketSpec{Setting("KABUTO_BENCH_ISSUES", 4000) - 2, kDays});
    if (!market->Open(Setting("KABUTO_BENCH_WATCHED", 300),
                      Setting("KABUTO_BENCH_OTHERS_WATCHED", 0))) {
        std::fprintf(stderr, "no market: %s %s\n", market->Market->Error().c_str(),
                     market->Error.c_str());
        return nullptr;
    }
    return market.get();
}

// The job as the command leaves it to the loop: the selection, the progress window shown over
// the main frame, the list's drawing off.
void StartJob(const WatchMarket& m) {
    FlexGrid& grid = SelectionWindow().Grid();
    grid.SetRow(m.FirstRow);
    grid.SetRowSel(m.LastRow);
    CollectSelectedRows(grid);
    const int32_t count = IssueSelection().SelectedCount();
    SetProgressText(1, std::to_string(count) + "銘柄の注目登録中");
    StartProgressShow(count, &MainFrame(), &ProgressWindow());
    SelectionWindow().Grid().SetRedraw(false);
}

// The job to its end, and the program waiting for the user as at its closing box: the store's
// file synced.
void RunJob() {
    WriteChuumokuForSelection(kChuumokuRegister, kWatch);
    SelectionWindow().Grid().SetRedraw(true);
    EndProgress();
    QEventLoop wait;
    QTimer::singleShot(1, &wait, &QEventLoop::quit);
    wait.exec();
}

bool BareWatch(WatchMarket& m) {
    for (const std::string& id : m.Watched) {
        if (!m.Daily->Execute("BEGIN") ||
            !m.Daily->Execute("UPDATE TBL銘柄属性 SET 注目 = 7 WHERE 銘柄ID = $1", {id}) ||
            !m.Daily->Execute("COMMIT"))
            return false;
    }
    return true;
}

void WatchJobBesideBareUpdates(benchmark::State& state) {
    WatchMarket* m = MarketForJob();
    if (!m) return state.SkipWithError("no market");
    CountingSink sink;
    MessageSink* previous = SetMessageSink(&sink);
    const auto restore = [&] {
        if (!m->Restore()) state.SkipWithError(("restore failed: " + m->Error).c_str());
    };
    // One run looked at first: the job must really change the rows and the store.
    restore();
    StartJob(*m);
    RunJob();
    for (const std::string& id : m->Watched)
        if (FindChuumoku(id) != kWatch)
            return state.SkipWithError(
                ("the job left the store behind: " + id + " " + sink.lastComplaint).c_str());
    const TimedWork job{[&] {
                            restore();
                            // The progress windows of earlier runs, unloaded, go now.
                            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                            StartJob(*m);
                        },
                        RunJob};
    const TimedWork bare{restore, [&] {
                             if (!BareWatch(*m)) state.SkipWithError(m->Daily->Error().c_str());
                         }};
    ReportSideBySide(state, job, bare);
    SetMessageSink(previous);
    if (sink.complaints > 0)
        state.SkipWithError(("the job told something: " + sink.lastComplaint).c_str());
    state.counters["issues"] = static_cast<double>(m->Watched.size());
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    UseDefaultSettings();
    benchmark::RegisterBenchmark("WatchJobBesideBareUpdates/sqlite", WatchJobBesideBareUpdates)
        ->Apply(SideBySideRun);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyMainFrame();
    CurrentMarket().reset();
    return 0;
}
