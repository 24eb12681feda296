// The round trips a write costs on the shared server: the watch-number job (注目) over every
// ordinary issue of the list, as the watch dialog's OK starts it, and the issue attribute
// window's 適用 of a memo, issue after issue, each beside the same writes made bare through
// libpq (BEGIN, the job's UPDATEs, COMMIT) in the same process. Every issue is one transaction
// of the daily catalog; its COMMIT never leaves before the transaction's id is known.
//
// The market: the synthetic market with 200 ordinary issues of 300 days (KABUTO_BENCH_ISSUES
// sets another number), on the PostgreSQL server that scripts/pg started
// (eval "$(scripts/pg start)"); nothing runs without one.
//
// Counters: ratio (the program's write over the bare one), round_trips_per_issue (the database
// road's count, the session check's included), round_trips_per_issue_before (the same count
// when the id was asked in a round trip of its own before the COMMIT), bare_round_trips_per_issue
// and issues.
// Goal: the watch-number job at most 6.0 round trips per issue.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/round_trips.h"
#include "foundation/selection.h"
#include "maintenance/commands.h"
#include "maintenance/issue_deletion.h"
#include "maintenance/issue_edit_window.h"
#include "maintenance/state.h"
#include "maintenance/watch_registration.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "support/bare_catalog.h"
#include "support/bench_market.h"
#include "support/counting_sink.h"
#include "support/side_by_side.h"
#include "ui/child_windows.h"
#include "ui/input_boxes.h"
#include "views/chart_commands.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"
#include "views/state.h"

namespace {

constexpr int kDays = 300;
// The count at the commit before the transaction's id travelled with the transaction's
// statements, when a question of its own went before every COMMIT (on this market: 5.0006 and
// 6.0000; counted on the lines at a relay, every line apart, 7 and 9).
constexpr double kWatchJobTripsBefore = 5.0;
constexpr double kApplyTripsBefore = 6.0;

std::unique_ptr<BenchMarket> market;
std::unique_ptr<BareCatalog> bare;
int firstRow = 0;  // the list rows of the ordinary issues
int lastRow = 0;

std::string IdOfRow(int row) {
    const int position = std::stoi(SelectionWindow().Grid().TextMatrix(row, 0)) - 1;
    return FieldText(IssueList().IssueListRecordset->Row(position).at(0));
}

// The list in the main frame, as after the sign-in, and the rows of its ordinary issues, which
// the synthetic market lists after its index issues.
bool ShowList() {
    InstallViewsCommands();
    InstallMaintenanceCommands();
    Views().DisplayCount = {50, 150, 150, 150};
    MainFrame().resize(1200, 800);
    if (!ShowIssueList(SelectionWindow().Grid(), kListAll)) return false;
    ShowSelectionList();
    FlexGrid& grid = SelectionWindow().Grid();
    for (int row = 1; row < grid.Rows(); ++row) {
        if (IsIndexIssue(IdOfRow(row))) continue;
        if (firstRow == 0) firstRow = row;
        lastRow = row;
    }
    return firstRow > 0;
}

void SelectOrdinaryRows() {
    FlexGrid& grid = SelectionWindow().Grid();
    grid.SetRow(firstRow);
    grid.SetRowSel(lastRow);
    CollectSelectedRows(grid);
}

int Issues() {
    return lastRow - firstRow + 1;
}

// The job as the watch dialog's OK starts it, the number typed in its box.
void RunWatchJob(const std::string& number) {
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("FRM_注目"));
    auto* box = new QLineEdit(dialog);
    box->setObjectName(QStringLiteral("TXT_注目"));
    box->setText(QString::fromStdString(number));
    IssueJobs().ChuumokuDialog = dialog;
    ShowChildDisabled(&MainFrame(), dialog);
    RegisterChuumoku();
    delete dialog;
    IssueJobs().ChuumokuDialog = nullptr;
}

// The bare form of one issue's transaction: BEGIN, the statements, COMMIT; one that returns
// rows is read. A failure rolls back.
bool BareTransaction(const std::vector<std::pair<std::string, std::vector<std::string>>>& writes) {
    if (!bare->Execute("BEGIN")) return false;
    for (const auto& [sql, parameters] : writes) {
        const bool rows = sql.find(" RETURNING ") != std::string::npos;
        if (rows ? bare->Read(sql, parameters) < 0 : !bare->Execute(sql, parameters)) {
            bare->Execute("ROLLBACK");
            return false;
        }
    }
    return bare->Execute("COMMIT");
}

// The round trips of the runs after the first, which prepares the statements' texts on the
// server as the start of a long job does.
struct Trips {
    uint64_t Counted = 0;
    int Runs = 0;
    int Seen = 0;
    void Add(uint64_t trips) {
        if (Seen++ == 0) return;
        Counted += trips;
        ++Runs;
    }
};

// The work's round trips per issue beside the count before, the bare one's too.
void ReportTrips(benchmark::State& state, const Trips& trips, double before, double bareTrips) {
    const double issues = Issues();
    state.counters["round_trips_per_issue"] =
        trips.Runs > 0 ? static_cast<double>(trips.Counted) / (trips.Runs * issues) : 0;
    state.counters["round_trips_per_issue_before"] = before;
    state.counters["bare_round_trips_per_issue"] = bareTrips;
    state.counters["issues"] = issues;
}

void WatchJobBesideBareWrites(benchmark::State& state) {
    CountingSink sink;
    MessageSink* previous = SetMessageSink(&sink);
    Trips trips;
    int number = 1;
    const TimedWork job{SelectOrdinaryRows, [&] {
                            const uint64_t before = RoundTripCount();
                            RunWatchJob(std::to_string(number++ % 90 + 1));
                            trips.Add(RoundTripCount() - before);
                        }};
    std::vector<std::string> ids;
    for (int row = firstRow; row <= lastRow; ++row) ids.push_back(IdOfRow(row));
    const TimedWork yardstick{{}, [&] {
                                  const std::string watch = std::to_string(number++ % 90 + 1);
                                  for (const std::string& id : ids)
                                      if (!BareTransaction({{"UPDATE TBL銘柄属性 SET 銘柄ID = "
                                                             "銘柄ID WHERE 銘柄ID = $1 "
                                                             "RETURNING 銘柄ID",
                                                             {id}},
                                                            {"UPDATE TBL銘柄属性 SET 注目 = $1 "
                                                             "WHERE 銘柄ID = $2",
                                                             {watch, id}}}))
                                          state.SkipWithError(bare->Error().c_str());
                              }};
    ReportSideBySide(state, job, yardstick);
    SetMessageSink(previous);
    if (sink.warnings > 0) state.SkipWithError(("the job warned: " + sink.lastWarning).c_str());
    ReportTrips(state, trips, kWatchJobTripsBefore, 4);
}

// 適用 of a new memo for every issue selected, stepping to the next one after each; only the
// applies are counted.
void IssueEditApplyBesideBareWrites(benchmark::State& state) {
    CountingSink sink;
    MessageSink* previous = SetMessageSink(&sink);
    Trips trips;
    int memo = 0;
    const TimedWork applies{
        [] {
            SelectOrdinaryRows();
            Selection().Routines.ShowIssueEdit();
        },
        [&] {
            FRM_銘柄修正* window = IssueEditWindow();
            if (!window) return state.SkipWithError("no window");
            auto* box = window->findChild<QLineEdit*>("TXT_メモ");
            auto* apply = window->findChild<QPushButton*>("CMD_適用");
            auto* next = window->findChild<UpDownSpinner*>("UPD_Next");
            uint64_t counted = 0;
            for (int i = 0; i < Issues(); ++i) {
                box->setText(QString::fromStdString("メモ" + std::to_string(memo++)));
                const uint64_t before = RoundTripCount();
                apply->click();
                counted += RoundTripCount() - before;
                next->UpButton()->click();
            }
            trips.Add(counted);
            window->findChild<QPushButton*>("CMD_cancel")->click();
        }};
    std::vector<std::string> ids;
    for (int row = firstRow; row <= lastRow; ++row) ids.push_back(IdOfRow(row));
    const TimedWork yardstick{
        {}, [&] {
            for (const std::string& id : ids)
                if (!BareTransaction(
                        {{"UPDATE TBL銘柄属性 SET 銘柄ID = 銘柄ID WHERE 銘柄ID = $1 RETURNING "
                          "銘柄名, 業種コード, 注目, メモ",
                          {id}},
                         {"UPDATE TBL銘柄属性 SET メモ = $1 WHERE 銘柄ID = $2",
                          {"メモ" + std::to_string(memo++), id}}}))
                    state.SkipWithError(bare->Error().c_str());
        }};
    ReportSideBySide(state, applies, yardstick);
    SetMessageSink(previous);
    if (sink.warnings > 0) state.SkipWithError(("the apply warned: " + sink.lastWarning).c_str());
    ReportTrips(state, trips, kApplyTripsBefore, 4);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    UseDefaultSettings();
    const char* issues = std::getenv("KABUTO_BENCH_ISSUES");
    market = std::make_unique<BenchMarket>(TestEngine::Postgres,
                                           MarketSpec{issues ? std::atoi(issues) : 200, kDays});
    if (!market->Ready()) {
        std::fprintf(stderr, "no market on a PostgreSQL server: %s\n", market->Error().c_str());
        return 1;
    }
    bare = std::make_unique<BareCatalog>(market->Prefix(), PriceCatalogName(kDailyCatalog),
                                         BareAccess::Write);
    if (!bare->Ready() || !ShowList()) {
        std::fprintf(stderr, "no list: %s\n", bare->Error().c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("WatchJobBesideBareWrites", WatchJobBesideBareWrites)
        ->Apply(SideBySideRun);
    benchmark::RegisterBenchmark("IssueEditApplyBesideBareWrites", IssueEditApplyBesideBareWrites)
        ->Apply(SideBySideRun);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyMainFrame();
    bare.reset();
    market.reset();
    return 0;
}
