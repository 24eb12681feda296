// ctest-labels: edges pg
#include <QObject>
#include <QProgressBar>

#include "analysis/state.h"
#include "app/main_sequence.h"
#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/postgres_driver.h"
#include "foundation/signin.h"
#include "foundation/startup.h"
#include "installation.h"
#include "maintenance/commands.h"
#include "maintenance/data_table_window.h"
#include "platform/flex_grid.h"
#include "screening_edges_cases.h"
#include "support/few_slots.h"
#include "support/fresh_state.h"
#include "support/halted_server.h"
#include "support/held_commit.h"
#include "support/line_relay.h"
#include "support/modal.h"
#include "support/other_pc.h"
#include "support/saved_sign_in.h"
#include "support/stopped_backend.h"
#include "support/weekly_lines.h"
#include "ui/progress_window.h"
#include "views/chart_view_fixture.h"
#include "views/chart_views.h"
#include "views/view_rules.h"

INSTANTIATE_TEST_SUITE_P(Postgres, ScreeningEdgesTest, testing::Values(TestEngine::Postgres));

namespace {

// The command that opens the data table.
constexpr int32_t kDataTableCommand = 12;

void SignInThroughFewSlots(const MarketFixture& market, int limit) {
    std::string error;
    ASSERT_TRUE(GrantFewSlotsRole(market.Prefix(), error)) << error;
    ASSERT_TRUE(LimitFewSlotsRole(market.Prefix(), limit, error)) << error;
}

void LimitConnections(const MarketFixture& market, int limit) {
    std::string error;
    ASSERT_TRUE(LimitFewSlotsRole(market.Prefix(), limit, error)) << error;
}

// A statement on the daily catalog through the fixture's own login, beside the program's
// connections: for the cases in which the server grants the program too few for the test's.
RecordsetPtr DailyBeside(const MarketFixture& market, const std::string& statement) {
    RecordsetPtr rows;
    std::string error;
    EXPECT_TRUE(
        RunCatalogSql(CatalogConnectionString(market.Prefix(), PriceCatalogName(kDailyCatalog)),
                      statement, {}, &rows, error))
        << error;
    return rows;
}

// What a run leaves that another PC sees: its answer, its messages, the file, the rows.
struct RunOutcome {
    bool Ok = false;
    std::vector<std::pair<MsgKind, std::string>> Messages;
    std::string File;
    std::vector<std::string> Rows;
};

// What a user opens right after a run, though the run's idle workers hold what was free: the
// weekly, monthly and kagi charts of an issue, and its data table. Each opens without a word.
void OpenWindowsAfterTheRun(const ScriptedSink& sink, const std::string& name) {
    const struct {
        int16_t view;
        SeriesRecord SeriesState::*bars;
    } charts[] = {{kViewWeekly, &SeriesState::WeeklySeries},
                  {kViewMonthly, &SeriesState::MonthlySeries},
                  {kViewKagi, &SeriesState::KagiSeries}};
    const size_t shownBefore = sink.Shown().size();
    for (const auto& chart : charts) {
        SelectionWindow().Grid().SetRow(2);
        SelectionWindow().Grid().SetRowSel(2);
        // The run leaves the bars of its last issue in these records.
        (Series().*chart.bars).Count = 0;
        DoCommand(chart.view);
        EXPECT_GT((Series().*chart.bars).Count, 0) << name << ", view " << chart.view;
        DoCommand(kViewList);
    }
    SelectionWindow().Grid().SetRow(2);
    SelectionWindow().Grid().SetRowSel(2);
    int tableRows = 0;
    AnswerNextModalNamed(QString::fromUtf8(kDataTableFormName), [&](QWidget* modal) {
        auto* table = dynamic_cast<FRM_データ表*>(modal);
        if (!table) return;
        tableRows = table->Grid().Rows();
        table->reject();
    });
    DoCommand(kDataTableCommand);
    EXPECT_GT(tableRows, 1) << name << ", data table";
    EXPECT_EQ(sink.Shown().size(), shownBefore) << name;
}

}  // namespace

// Every limit from the smallest at which the user can sign in and see the list up to 20, with
// and without the indicator options and weekly lines, with some workers, every one or none
// granted their connections: each issue is analysed once, the rows and the file are those of
// a run with no limit, and the windows a user opens right after the run open.
TEST_P(ScreeningEdgesTest, EveryConnectionLimitLeavesWhatARunWithNoLimitLeaves) {
    const std::vector<std::string> ids = Ids();
    ASSERT_TRUE(DrawWeeklyLines(ids));
    std::string granted;
    ASSERT_TRUE(GrantFewSlotsRole(market_->Prefix(), granted)) << granted;
    ShowWholeListInFrame(1200, 800);
    InstallMaintenanceCommands();
    const struct FrameGone {
        ~FrameGone() { DestroyMainFrame(); }
    } frameGone;
    std::string sql;
    ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
    const struct {
        const char* name;
        bool options;  // the monthly catalog read for the indicators
        bool weekly;   // the weekly catalog read for the lines
    } runs[] = {{"no options, no lines", false, false},
                {"no options, weekly lines", false, true},
                {"options, no lines", true, false},
                {"options, weekly lines", true, true}};
    for (const auto& r : runs) {
        AllOptions(r.options ? 1 : 0);
        const auto outcome = [&] {
            const std::string on = r.weekly ? "1" : "0";
            Settei().Record.UserSettei.CHK_斜線 = Settei().Record.UserSettei.CHK_関門 =
                r.weekly ? 1 : 0;
            Daily(
                "UPDATE TBL銘柄属性 SET 上昇率 = NULL, 法則 = NULL, 斜線D = 1, 関門D = 1, "
                "斜線W = " +
                on + ", 関門W = " + on);
            EarlierResults();
            const size_t shownBefore = sink_.Shown().size();
            RunOutcome run;
            // Four workers want more than the largest limit grants them beside the main thread.
            run.Ok = RunAnalysisLoop(sql, 4);
            run.Messages.assign(sink_.Shown().begin() + shownBefore, sink_.Shown().end());
            run.File = ATecBytes();
            run.Rows = AttributeRows();
            return run;
        };
        // Without the options the run has no records of its own: the earlier ones stay.
        const size_t records = r.options ? ids.size() : EarlierResults().size();
        SignInWithoutLimit(market_->Prefix());
        const RunOutcome unlimited = outcome();
        ASSERT_TRUE(unlimited.Ok) << r.name;
        ASSERT_TRUE(unlimited.Messages.empty()) << r.name;
        ASSERT_EQ(ATec().ATecTable.size(), records) << r.name;
        // The list needs two: the user catalog for the session checks, the daily one.
        for (int limit = 2; limit <= 20; ++limit) {
            const std::string name = std::string(r.name) + ", limit " + std::to_string(limit);
            LimitConnections(*market_, limit);
            const RunOutcome limited = outcome();
            EXPECT_EQ(limited.Ok, unlimited.Ok) << name;
            EXPECT_EQ(limited.Messages, unlimited.Messages) << name;
            EXPECT_TRUE(limited.File == unlimited.File) << name;
            EXPECT_TRUE(limited.Rows == unlimited.Rows) << name;
            EXPECT_EQ(ATec().ATecTable.size(), records) << name;
            OpenWindowsAfterTheRun(sink_, name);
        }
    }
}

// A run at the smallest limits connects a few times, however many issues it analyses: each
// catalog it cannot hold beside the others is visited once for many issues, not once for each,
// and its workers, refused, do not each try again. Every refusal of a connection costs the
// server a sign-in, and at these limits it used to be two or three for every issue.
TEST_P(ScreeningEdgesTest, ARunAtTheSmallestLimitsConnectsAFewTimesNotOncePerIssue) {
    const std::vector<std::string> ids = Ids();
    ASSERT_TRUE(DrawWeeklyLines(ids));
    std::string granted;
    ASSERT_TRUE(GrantFewSlotsRole(market_->Prefix(), granted)) << granted;
    std::string sql;
    ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
    for (const int limit : {2, 3}) {
        for (const bool weekly : {false, true}) {
            const std::string name = "limit " + std::to_string(limit) + (weekly ? ", lines" : "");
            const std::string on = weekly ? "1" : "0";
            Settei().Record.UserSettei.CHK_斜線 = Settei().Record.UserSettei.CHK_関門 =
                weekly ? 1 : 0;
            LimitConnections(*market_, limit);
            Daily("UPDATE TBL銘柄属性 SET 上昇率 = NULL, 斜線W = " + on + ", 関門W = " + on);
            const uint64_t before = ConnectionAttempts();
            EXPECT_TRUE(RunAnalysisLoop(sql, 4)) << name;
            const uint64_t attempts = ConnectionAttempts() - before;
            EXPECT_LT(attempts, ids.size()) << name;
            EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), ids) << name;
        }
    }
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_TRUE(sink_.Shown().empty());
}

// Another PC stores a new close for an issue's newest day (an import, say; a save in the data
// table would wait for the rows the run holds) while this PC's run goes on: after the run read
// the issue's bars and before its row went to the server with the other writes kept to be sent
// together. The row's 株価 and 前日比 are those of the rows as stored, and nobody is told; on
// one thread and with workers alike.
TEST_P(ScreeningEdgesTest, ACloseStoredByAnotherPcBetweenTheRunsReadAndWriteIsInItsSummary) {
    const std::vector<std::string> ids = Ids();
    ASSERT_GT(ids.size(), 6u);
    const std::string id = ids[5];
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetUp();  // a fresh market for each case
        ASSERT_FALSE(HasFatalFailure());
        RecordsetPtr newest = Daily(
            "SELECT 日付, 終値, 出来高 FROM TBL日次 WHERE 銘柄ID = ? ORDER BY 日付 DESC LIMIT 2",
            {id});
        ASSERT_EQ(newest->RecordCount(), 2);
        ASSERT_GT(FieldNumber(newest->Row(0).at(2)), 0);
        ASSERT_GT(FieldNumber(newest->Row(1).at(2)), 0);
        ASSERT_NE(FieldNumber(newest->Row(0).at(1)), 999);
        const FieldValue day = newest->Row(0).at(0);
        const double previous = FieldNumber(newest->Row(1).at(1));
        std::string sql;
        ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
        std::vector<std::string> failures;
        const QObject user;
        QObject::connect(ProgressWindow().Bar(), &QProgressBar::valueChanged, &user, [&](int done) {
            // The issue's turn is taken; its writes wait to go out with the next ones.
            if (done != 6) return;
            OtherPc other(Database().DailyConnection, [&](OtherPc& pc) {
                pc.Sql("UPDATE TBL日次 SET 終値 = 999 WHERE 銘柄ID = ? AND 日付 = ?", {id, day});
            });
            failures = other.Failures();
        });
        EXPECT_TRUE(RunAnalysisLoop(sql, threads));
        EXPECT_EQ(failures, std::vector<std::string>{});
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_TRUE(sink_.Shown().empty());
        RecordsetPtr row = Daily("SELECT 株価, 前日比 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
        EXPECT_EQ(FieldNumber(row->Row(0).at(0)), 999);
        EXPECT_EQ(FieldNumber(row->Row(0).at(1)), 999 - previous);
    }
}

// A run takes the connections the server grants: workers it refuses leave the issues to the
// others, and a second run goes on with the workers of the first. A server that grants less
// than the run's own reads ends the run with its refusal told once, and the earlier results
// stay.
TEST_P(ScreeningEdgesTest, ARunGoesOnWithTheConnectionsTheServerGrants) {
    const std::vector<std::string> ids = Ids();
    const struct {
        const char* name;
        // The main thread holds the daily catalog's transaction, and the session checks and
        // the monthly reads take one more slot in turn.
        int limit;
        bool analysed;
    } cases[] = {{"two workers' worth", 7, true}, {"less than the run's own reads", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) SetUp();  // a fresh market for each case
        const std::vector<ATecRecord> earlier = EarlierResults();
        const std::string bytes = ATecBytes();
        SignInThroughFewSlots(*market_, c.limit);
        ScriptedSink sink;
        if (!c.analysed) sink.Expect(MsgKind::Warn);
        for (int run = 0; run < (c.analysed ? 2 : 1); ++run) {
            DailyBeside(*market_, "UPDATE TBL銘柄属性 SET 上昇率 = NULL");
            EXPECT_EQ(RunManualAnalysis(), c.analysed) << run;
            const RecordsetPtr analysed =
                DailyBeside(*market_, "SELECT 銘柄ID FROM TBL銘柄属性 WHERE 上昇率 IS NOT NULL");
            EXPECT_EQ(FirstColumnTexts(analysed).size(), c.analysed ? ids.size() : 0u) << run;
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), c.analysed ? 0u : 1u);
        if (c.analysed) continue;
        EXPECT_EQ(ATecBytes(), bytes);
        EXPECT_EQ(ATec().ATecTable, earlier);
    }
}

// The server process of the run's writes stops answering partway: the run ends, and the user
// hears of it once, in the program's language, however many statements the lost transaction
// refuses after it, and then the run's own line, as for any failed write.
TEST_P(ScreeningEdgesTest, AServerThatStopsAnsweringIsToldOnce) {
    const struct ShortAnswerLimit {
        ShortAnswerLimit() { PostgresAnswerLimit() = std::chrono::milliseconds(1500); }
        ~ShortAnswerLimit() { PostgresAnswerLimit() = kPostgresAnswerLimit; }
    } shortLimit;
    RecordsetPtr pid = Daily("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid);
    std::optional<StoppedBackend> stopped;
    const QObject user;
    QObject::connect(ProgressWindow().Bar(), &QProgressBar::valueChanged, &user, [&](int done) {
        if (done == 5) stopped.emplace(static_cast<pid_t>(pid->Number(0)));
    });
    std::string sql;
    ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
    sink_.Expect(MsgKind::Warn, kTransactionLostMessage)
        .Expect(MsgKind::Warn, kUpdateFailedMessage);
    // Workers read the issues, so that only the run's writes wait on the stopped process.
    EXPECT_FALSE(RunAnalysisLoop(sql, 4));
    EXPECT_TRUE(stopped && stopped->Stopped());
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(sink_.Shown().size(), 2u);
    EXPECT_EQ(std::string(kTransactionLostMessage).find_first_of("abcdefghijklmnopqrstuvwxyz"),
              std::string::npos);
}

// The smallest limit the runs above start from, on the program's own way in: with two
// connections the program starts, signs the user in through the role and shows the whole list
// without a word.
TEST_P(ScreeningEdgesTest, TheProgramStartsWithItsListAtTwoConnections) {
    const size_t issues = Ids().size();
    // The fixture's session ends as the program's end ends it, so the start asks nothing.
    SignOutSession();
    SignInThroughFewSlots(*market_, 2);
    ResetAllState();
    std::string error;
    ASSERT_TRUE(WriteSettei2(market_->Path(), FewSlotsPrefix(market_->Prefix()), error)) << error;
    SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
    const struct ProgramGone {
        ~ProgramGone() {
            DestroyMainFrame();
            ReleaseInstanceLock();
        }
    } programGone;
    ASSERT_TRUE(Main());
    EXPECT_TRUE(sink_.Shown().empty());
    EXPECT_EQ(SelectionWindow().Grid().Rows(), static_cast<int>(issues) + 1);
}

// The server holds the run's COMMIT past the answer limit. Learnt saved, the run is done as any
// other; refused, it is a failure told as one; not to be learnt, it is told so once and the run
// keeps the earlier records, in memory and in the file, as those of issues known to be stored.
TEST_P(ScreeningEdgesTest, ARunWhoseCommitWasHeldEndsAsTheServerEndedIt) {
    for (const HeldCase& held : kHeldCases) {
        SCOPED_TRACE(held.What);
        SetUp();  // a fresh market for each case
        ASSERT_FALSE(HasFatalFailure());
        const bool saved = held.End == HeldEnd::Saved;
        const bool learnt = held.For == HeldFor::Briefly;
        const std::vector<ATecRecord> earlier = EarlierResults();
        const std::string earlierBytes = ATecBytes();
        ScriptedSink sink;
        if (!learnt)
            sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
        else if (!saved)
            sink.Expect(MsgKind::Warn, kPostgresNoAnswerMessage)
                .Expect(MsgKind::Warn, kUpdateFailedMessage);
        bool done = false;
        {
            HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "UPDATE", held);
            hold.Act([&] { done = RunManualAnalysis(); });
        }
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), learnt && !saved ? 2u : learnt ? 0u : 1u);
        EXPECT_EQ(done, learnt && saved);
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), saved ? Ids() : std::vector<std::string>{});
        if (learnt && saved) {
            EXPECT_EQ(RecordIds(ATec().ATecTable), Ids());
        } else {
            EXPECT_TRUE(ATec().ATecTable == earlier);
            EXPECT_TRUE(ATecBytes() == earlierBytes);
        }
        EXPECT_TRUE(ParseATec(ATecBytes()) == ATec().ATecTable);
    }
}

// The server goes away while the run waits at its first write or at a COMMIT: stopped, or the
// session ended by an administrator. The loss is told once, in the program's words, and the
// run's own line follows, as for any failed write; nothing more is sent, and no later session
// check tells it again. A COMMIT that the stopped server cannot be asked about is told once as
// not known. The earlier records stay, in memory and in the file; once the server is back, the
// same run analyses every issue.
TEST_P(ScreeningEdgesTest, ARunThatLosesItsServerIsToldOnceAndMadeAgain) {
    for (const LossCase& loss : kLossCases) {
        SCOPED_TRACE(loss.What);
        SetUp();  // a fresh market for each case
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<ATecRecord> earlier = EarlierResults();
        const std::string earlierBytes = ATecBytes();
        ScriptedSink sink;
        const size_t told = ExpectLossTold(sink, loss);
        {
            HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "UPDATE", loss);
            hold.Act([&] { EXPECT_FALSE(RunManualAnalysis()); });
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), told);
        }
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), std::vector<std::string>{});
        EXPECT_TRUE(ATec().ATecTable == earlier);
        EXPECT_TRUE(ATecBytes() == earlierBytes);
        EXPECT_TRUE(RunManualAnalysis());
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), Ids());
        EXPECT_EQ(RecordIds(ATec().ATecTable), Ids());
    }
}

// The server stopped partway through a run whose workers read ahead, as a restart or an
// update stops it: the run ends, and the user hears of it once, in the program's words, and
// then the run's own line; neither the workers' next issue nor the turns kept to be sent
// together ask the stopped server anything more. Once the server is back, the run goes through.
TEST_P(ScreeningEdgesTest, AServerStoppedPartwayThroughARunIsToldOnce) {
    std::string sql;
    ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::optional<HaltedTestServer> server;
        const QObject user;
        QObject::connect(ProgressWindow().Bar(), &QProgressBar::valueChanged, &user, [&](int done) {
            if (done == 5 && !server) server.emplace();
        });
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kTransactionLostMessage)
            .Expect(MsgKind::Warn, kUpdateFailedMessage);
        EXPECT_FALSE(RunAnalysisLoop(sql, threads));
        ASSERT_TRUE(server && server->Halted()) << (server ? server->Output() : "");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 2u);
        ASSERT_TRUE(server->Resume()) << server->Output();
        QObject::disconnect(ProgressWindow().Bar(), nullptr, &user, nullptr);
        EXPECT_TRUE(RunAnalysisLoop(sql, threads));
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), Ids());
    }
}

// The run's COMMIT held past the program's wait, and then saved by the server: the run keeps
// the earlier records meanwhile. The next write of the daily catalog, from any window, learns
// that it was saved: the records and the file become the run's, as after a run that stored
// them. A run meanwhile waits for it, and says so.
TEST_P(ScreeningEdgesTest, ARunWhoseCommitIsFoundSavedLaterLeavesItsRecords) {
    const std::vector<ATecRecord> earlier = EarlierResults();
    const std::string earlierBytes = ATecBytes();
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage)
        .Expect(MsgKind::Warn, kUnsureWriteMessage);
    {
        HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "UPDATE", HeldEnd::Saved,
                        HeldFor::Long);
        hold.Act([&] { EXPECT_FALSE(RunManualAnalysis()); });
        EXPECT_TRUE(ATec().ATecTable == earlier);
        EXPECT_TRUE(ATecBytes() == earlierBytes);
        EXPECT_FALSE(RunManualAnalysis());
        EXPECT_TRUE(sink.AllShown());
    }
    EXPECT_TRUE(ATec().ATecTable == earlier);
    {
        TransactionGuard next(Database().DailyConnection);
        ASSERT_TRUE(next.IsOpen());
        EXPECT_TRUE(next.Commit());
    }
    EXPECT_EQ(RecordIds(ATec().ATecTable), Ids());
    EXPECT_TRUE(ParseATec(ATecBytes()) == ATec().ATecTable);
    EXPECT_TRUE(sink.AllShown());
}

// The network fails the run's writes (through LineRelay): silent from the session check beside a
// statement of its transaction, or at its COMMIT, silent or cut, or down before it starts. Each
// is told once, in the program's words, saying what happened, then the run's own line where a
// failed write has one. A COMMIT the server is known to have saved is a run done; one whose end
// is not known yet keeps the earlier records until the next write of the catalog learns, once
// the network is back, that it was saved: the records and the file become the run's.
TEST_P(ScreeningEdgesTest, ARunOnAFailingNetworkIsToldOnceAndFollowsItsStoredEnd) {
    for (const LineCase& line : kLineCases) {
        SCOPED_TRACE(line.What);
        SetUp();  // a fresh market for each case
        ASSERT_FALSE(HasFatalFailure());
        RelayedNetwork network;
        ASSERT_TRUE(network.Ready());
        const std::vector<ATecRecord> earlier = EarlierResults();
        const std::string earlierBytes = ATecBytes();
        ScriptedSink sink;
        // The run reads before it writes: a network down meets its session check first.
        const size_t told = ExpectLineTold(sink, line, {kUpdateFailedMessage, nullptr, true});
        network.Strike(line);
        EXPECT_EQ(RunManualAnalysis(), line.KnownAtOnce());
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), told);
        network.Restore();
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"),
                  line.Saved() ? Ids() : std::vector<std::string>{});
        if (line.Saved() && !line.KnownAtOnce()) {
            EXPECT_TRUE(ATec().ATecTable == earlier);
            TransactionGuard next(Database().DailyConnection);
            ASSERT_TRUE(next.IsOpen());
            EXPECT_TRUE(next.Commit());
        }
        if (line.Saved()) {
            EXPECT_EQ(RecordIds(ATec().ATecTable), Ids());
        } else {
            EXPECT_TRUE(ATec().ATecTable == earlier);
            EXPECT_TRUE(ATecBytes() == earlierBytes);
        }
        EXPECT_TRUE(ParseATec(ATecBytes()) == ATec().ATecTable);
    }
}
