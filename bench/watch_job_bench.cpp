// The watch-number job (注目) over 300 issues of a 4,000-issue market on SQLite, as the job runs
// them (per issue the daily catalog's transaction, the row held, the UPDATE through the
// statement road with its session check, the message loop let run, the COMMIT, the list's cell
// and the watch store), beside the same UPDATEs run as bare prepared statements through
// SQLite's own library, one transaction per issue. Before every run, untimed, the issues' rows,
// the watch store and its file are put back, so that both sides change the same rows and the
// job adds its 300 lines to a store that holds a number for every other issue of the market.
//
// KABUTO_BENCH_ISSUES sets another size of market, KABUTO_BENCH_WATCHED another number of
// issues in the job.
#include <benchmark/benchmark.h>

#include <QApplication>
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
    std::vector<int32_t> Positions;    // their positions in the list's recordset
    std::string StoreBefore;           // every other ordinary issue watched
    std::string Error;

    std::string Connection() const {
        return CatalogConnectionString(Market->Prefix(), PriceCatalogName(kDailyCatalog));
    }
    bool Sql(const std::string& statement) {
        return RunCatalogSql(Connection(), statement, {}, nullptr, Error);
    }

    bool Open(int watched) {
        if (!Market->Ready()) return false;
        Daily = std::make_unique<BareCatalog>(Market->Prefix(), PriceCatalogName(kDailyCatalog),
                                              BareAccess::Write);
        if (!Daily->Ready()) return false;
        InstallViewsCommands();
        MainFrame().resize(1200, 800);
        if (!ShowIssueList(SelectionWindow().Grid(), kListAll)) return false;
        ShowSelectionList();
        const RecordsetPtr& list = IssueList().IssueListRecordset;
        for (int32_t position = 0; position < list->RecordCount(); ++position) {
            const std::string id = FieldText(list->Row(position).at(kField銘柄ID));
            if (IsIndexIssue(id)) continue;
            if (static_cast<int>(Watched.size()) < watched) {
                Watched.push_back(id);
                Positions.push_back(position);
            } else {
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
    if (!market->Open(Setting("KABUTO_BENCH_WATCHED", 300))) {
        std::fprintf(stderr, "no market: %s %s\n", market->Market->Error().c_str(),
                     market->Error.c_str());
        return nullptr;
    }
    return market.get();
}

// The job as the command leaves it to the loop: the selection, the progress window shown over
// the main frame, the list's drawing off.
void StartJob(const WatchMarket& m) {
    IssueSelection().SelectedRows = m.Positions;
    const int32_t count = static_cast<int32_t>(m.Positions.size());
    SetProgressText(1, std::to_string(count) + "銘柄の注目登録中");
    StartProgressShow(count, &MainFrame(), &ProgressWindow());
    SelectionWindow().Grid().SetRedraw(false);
}

void RunJob() {
    WriteChuumokuForSelection(kChuumokuRegister, kWatch);
    SelectionWindow().Grid().SetRedraw(true);
    EndProgress();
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
        if (FindChuumoku(id) != kWatch) state.SkipWithError("the job left the store behind");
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
