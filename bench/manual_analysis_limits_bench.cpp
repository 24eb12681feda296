// The manual analysis run (RunAnalysisLoop with every indicator option on, writes included) on
// a shared PostgreSQL server that grants the user only two or three connections, beside the
// same run on the same server with no limit, in the same process. A run with no limit uses a
// worker per core; so do the runs at a limit, which get what the server grants.
//
// Cases, each "<limit>/<lines>": limit_2 and limit_3 (a role CONNECTION LIMIT), and one_thread
// (no limit, the run on one thread), each without weekly lines and with a weekly judgement
// line and barrier on every issue, whose signal search reads the weekly catalog too.
// Counters: ratio (the run over the same run with no limit on every core), ms_per_issue,
// connections_per_run (the connections the run made or tried, refused ones among them, each a
// sign-in on the server), issues, cores.
// Goal: at each limit a ratio no higher than one_thread's of the same lines, which is some 3.
//
// The market: the synthetic market of 40 issues (46 listings) with 1,500 days each on the
// server that scripts/pg runs, or an installation on a server given by its folder (first
// argument or KABUTO_BENCH_MARKET), whose login may create roles.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/state.h"
#include "platform/memory_reuse.h"
#include "screening/manual_analysis.h"
#include "support/bench_market.h"
#include "support/few_slots.h"
#include "support/side_by_side.h"
#include "support/weekly_lines.h"

namespace {

constexpr int kDefaultIssues = 40;
constexpr int kDefaultDays = 1500;
constexpr int kNoLimit = -1;

std::unique_ptr<BenchMarket> market;

void SetEveryOption() {
    UseDefaultSettings();
    SetteiRecord& record = Settei().Record;
    UserSettei& user = record.UserSettei;
    user.CHK_斜線 = 1;
    user.CHK_関門 = 1;
    user.CHK_高値圏006M = user.CHK_高値圏120M = user.CHK_MAx = user.CHK_乖離率D =
        user.CHK_出増005D = 1;
    user.DPC_開始 = "2020/01/06";
    record.ManualSettei = MarketScope{};
    record.ManualSettei.OPT_全て = -1;
}

// The server's limit for the program and whether every issue's weekly lines are marked, set
// before a run, with every connection let go: each run starts as the first one after a start.
void Arrange(int limit, bool weekly) {
    std::string error;
    if (!LimitFewSlotsRole(market->Prefix(), limit, error))
        std::fprintf(stderr, "limit %d: %s\n", limit, error.c_str());
    const std::string on = weekly ? "1" : "0";
    std::string statement = "UPDATE TBL銘柄属性 SET 斜線W = " + on + ", 関門W = " + on;
    RecordsetPtr none;
    ExecuteSql(Database().DailyConnection, statement, none);
}

struct Case {
    const char* Name;
    int Limit;
    int Threads;  // 0: one per core
};

// The connections a case's runs tried, refused ones among them, and the runs.
struct Tally {
    uint64_t Connections = 0;
    int Runs = 0;
};

void AddCases(SideBySideCases& cases) {
    static int failures = 0;
    static std::deque<Tally> tallies;
    std::string sql;
    MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql);
    const Case kinds[] = {{"limit_2", 2, 0}, {"limit_3", 3, 0}, {"one_thread", kNoLimit, 1}};
    for (const Case& kind : kinds) {
        for (const bool weekly : {false, true}) {
            Tally& tally = tallies.emplace_back();
            const auto run = [sql](int threads, Tally* counted) {
                return [sql, threads, counted] {
                    const uint64_t before = ConnectionAttempts();
                    failures += !RunAnalysisLoop(sql, threads);
                    if (!counted) return;
                    counted->Connections += ConnectionAttempts() - before;
                    ++counted->Runs;
                };
            };
            cases.Add({std::string(kind.Name) + (weekly ? "/weekly_lines" : "/no_lines"),
                       {[kind, weekly] { Arrange(kind.Limit, weekly); }, run(kind.Threads, &tally)},
                       {[weekly] { Arrange(kNoLimit, weekly); }, run(0, nullptr)},
                       [&tally](benchmark::State& state) {
                           const double issues = static_cast<double>(market->IssueIds().size());
                           state.counters["ms_per_issue"] = state.counters["ratio"].value *
                                                            state.counters["base_ms"].value /
                                                            issues;
                           state.counters["connections_per_run"] =
                               static_cast<double>(tally.Connections) / std::max(tally.Runs, 1);
                           state.counters["issues"] = issues;
                           state.counters["cores"] = std::thread::hardware_concurrency();
                           if (failures > 0) state.SkipWithError("a run failed");
                       }});
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedMemoryForReuse();  // as the program does at start-up
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    SetEveryOption();
    market = GivenOrSyntheticMarket(argc, argv, TestEngine::Postgres,
                                    MarketSpec{kDefaultIssues, kDefaultDays});
    if (market->Skipped()) {
        std::fprintf(stderr, "no PostgreSQL server: start one with scripts/pg\n");
        return 1;
    }
    std::string error;
    if (!market->Ready() || !DrawWeeklyLines(market->IssueIds()) ||
        !GrantFewSlotsRole(market->Prefix(), error)) {
        std::fprintf(stderr, "no market: %s%s\n", market->Error().c_str(), error.c_str());
        return 1;
    }
    SideBySideOptions options;
    options.Rounds = 5;
    options.WarmUp = false;
    SideBySideCases cases("ManualAnalysisAtFewConnections", options);
    AddCases(cases);
    cases.Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The program's own login again, and the market signs out while the application exists.
    SignInWithoutLimit(market->Prefix());
    market.reset();
    return 0;
}
