// ctest-labels: maintenance edges pg
// What each writer's write costs on the network, counted at a relay between the program and the
// server (LineRelay), every line counted: a round trip is what the program sends on a line once
// the server has answered there. No COMMIT leaves before its transaction's id is known, and the
// id travels with what the write sends anyway: no round trip carries the question of it alone,
// and a write costs the round trips it cost before the program asked for the id.
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "analysis/lines_fixture.h"
#include "analysis/lines_records.h"
#include "analysis/lines_storage.h"
#include "foundation/postgres_driver.h"
#include "issue_edit_window_fixture.h"
#include "maintenance/data_table_rows.h"
#include "maintenance/data_table_window.h"
#include "screening/analysis_run_fixture.h"
#include "screening/manual_analysis.h"
#include "support/line_relay.h"
#include "support/modal.h"
#include "views/chart_views.h"

namespace {

bool AsksTheIdAlone(const RelayedTrip& trip) {
    return !trip.Statements.empty() &&
           std::all_of(trip.Statements.begin(), trip.Statements.end(), [](const std::string& s) {
               return s.rfind("SELECT CAST(pg_current_xact_id", 0) == 0;
           });
}

std::string Described(const std::vector<RelayedTrip>& trips) {
    std::string text;
    for (const RelayedTrip& trip : trips) {
        text += "line " + std::to_string(trip.Line) + ":";
        for (const std::string& statement : trip.Statements) text += " [" + statement + "]";
        text += "\n";
    }
    return text;
}

// Runs the write it is given and keeps its round trips.
using Counted = std::function<void(const std::function<void()>& write)>;

struct Writer {
    const char* What;
    // One write's round trips, every line counted.
    size_t Trips;
    // The write of the run, made inside counted; what opens and closes its window is not
    // counted.
    std::function<void(int run, const Counted& counted)> Write;
};

class WriteTrips : public IssueAttributes {
  protected:
    // A close typed into the data table's first row, committed with Enter.
    static void TypeClose(FRM_データ表& window, const std::string& close) {
        window.Grid().SetRow(1);
        window.Grid().SetCol(kDtColClose);
        window.FGR_日次_DblClick();
        auto* editor = window.findChild<QLineEdit*>(QStringLiteral("TXT_Edit"));
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, QString::fromStdString(close));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    static void Job(const Counted& counted, const char* question,
                    const std::function<void()>& run) {
        ScriptedSink sink;
        sink.Expect(MsgKind::OkCancel, question).Expect(MsgKind::Info, kJobDoneMessage);
        counted(run);
        EXPECT_TRUE(sink.AllShown());
    }
    static void EditIssue(int run, const Counted& counted, const char* button) {
        ASSERT_NE(Open(7, 7), nullptr);
        Type("TXT_メモ", "往復" + std::to_string(run));
        ScriptedSink sink;
        counted([button] { Press(button); });
        EXPECT_TRUE(sink.AllShown());
        if (IssueEditWindow()) Press("CMD_cancel");
    }
};

INSTANTIATE_TEST_SUITE_P(Postgres, WriteTrips, testing::Values(TestEngine::Postgres));

// Each writer writes three times, as a job writes issue after issue, and its last write is
// counted: by then its texts are prepared on the server, as in a long job.
TEST_P(WriteTrips, NoRoundTripOfAWriteAsksForTheTransactionsIdAlone) {
    RelayedNetwork network;
    ASSERT_TRUE(network.Ready());
    PostgresAnswerLimit() = kPostgresAnswerLimit;
    const Writer writers[] = {
        {"注目", 6,
         [](int, const Counted& counted) {
             SelectRows(5, 5);
             Job(counted, "1銘柄を注目登録しますか？", [] { RegisterWatchNumber("33"); });
         }},
        {"注目 取消", 6,
         [](int, const Counted& counted) {
             SelectRows(6, 6);
             Job(counted, "1銘柄を注目解除しますか？", [] { UnregisterChuumoku(); });
         }},
        {"削除", 15,
         [](int, const Counted& counted) {
             // Each run deletes the issue that the row shows then.
             SelectRows(10, 10);
             Job(counted, "1銘柄を削除しますか？",
                 [] { Selection().Routines.DeleteSelectedIssues(); });
         }},
        {"銘柄修正 適用", 8,
         [](int run, const Counted& counted) { EditIssue(run, counted, "CMD_適用"); }},
        {"銘柄修正 OK", 10,
         [](int run, const Counted& counted) { EditIssue(run, counted, "CMD_OK"); }},
        {"ﾃﾞｰﾀ表", 13,
         [](int run, const Counted& counted) {
             SelectRows(8, 8);
             ScriptedSink sink;
             bool ran = false;
             AnswerNextModalNamed(QString::fromUtf8(kDataTableFormName), [&](QWidget* modal) {
                 auto* window = dynamic_cast<FRM_データ表*>(modal);
                 ASSERT_NE(window, nullptr);
                 ran = true;
                 TypeClose(*window, std::to_string(701 + run));
                 sink.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
                 counted([window] { window->CMD_OK_Click(); });
                 EXPECT_FALSE(window->isVisible());
                 if (window->isVisible()) window->reject();
             });
             DoCommand(12);
             EXPECT_TRUE(ran);
             EXPECT_TRUE(sink.AllShown());
         }},
        {"斜線・関門", 10,
         [](int run, const Counted& counted) {
             const SeriesRecord daily = lines_fixture::WeeklyDatedSeries(kChartDaily, 20);
             PriceOverlay window;
             window.SHP_関門10[1].Upper = 120.0 + run;
             window.SHP_関門10[1].Lower = 100.0;
             std::array<KanmonRec, 4> work;
             const std::string id = IdOfRow(9);
             counted([&] {
                 EXPECT_EQ(SaveShasenKanmonDB(daily, window, id, work, 5), LinesSaved::Saved);
             });
         }},
    };
    const auto measure = [&](const Writer& writer) {
        SCOPED_TRACE(writer.What);
        std::vector<RelayedTrip> trips;
        for (int run = 0; run < 3; ++run) {
            writer.Write(run, [&](const std::function<void()>& write) {
                network.Relay().TakeRoundTrips();
                write();
                trips = network.Relay().TakeRoundTrips();
            });
        }
        EXPECT_EQ(std::count_if(trips.begin(), trips.end(), AsksTheIdAlone), 0) << Described(trips);
        EXPECT_EQ(trips.size(), writer.Trips) << Described(trips);
    };
    for (const Writer& writer : writers) measure(writer);
    // The analysis run of the market, on one thread, after the other writers: it starts from
    // settings of its own.
    ArrangeAnalysisRun(*market_);
    measure({"解析", 63, [](int, const Counted& counted) {
                 std::string sql;
                 ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
                 ScriptedSink sink;
                 counted([&] { EXPECT_TRUE(RunAnalysisLoop(sql, 1)); });
                 EXPECT_TRUE(sink.AllShown());
             }});
}

}  // namespace
