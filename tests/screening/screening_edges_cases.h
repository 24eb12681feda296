#pragma once
// The analysis run and the compound search at their edges, on SQLite and on PostgreSQL: a run
// that analyses nothing, a volume at the largest double, issues that never turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/database.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/issue_list.h"
#include "foundation/settings.h"
#include "foundation/sql_builders.h"
#include "foundation/state.h"
#include "foundation/text_utils.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "screening/analysis_run_fixture.h"
#include "screening/atec_file.h"
#include "screening/commands.h"
#include "screening/manual_analysis.h"
#include "screening/state.h"
#include "support/market_fixture.h"
#include "support/other_pc.h"
#include "support/scripted_sink.h"

class ScreeningEdgesTest : public AnalysisRunFixture {
  protected:
    void SetUp() override {
        ArrangeMarket();
        AllOptions(1);
    }
    // An earlier run's results, in the file and in memory as the start-up reads them.
    static std::vector<ATecRecord> EarlierResults() {
        const std::vector<ATecRecord> earlier = {{"1301211", -1, 0, -1, 1.5, 2.5},
                                                 {"1302212", 0, -1, 0, -3.25, 4}};
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(AppPath() + kATecFileName, EncodeATec(earlier), error));
        ATec().ATecTable = earlier;
        ATec().ATecCount = static_cast<int16_t>(earlier.size());
        return earlier;
    }
    static std::vector<std::string> RecordIds(const std::vector<ATecRecord>& records) {
        std::vector<std::string> ids;
        for (const ATecRecord& record : records) ids.push_back(record.銘柄ID);
        return ids;
    }
};

// A run that stops at its first issue has no result of its own: the earlier results stay,
// in the file and for the compound search.
TEST_P(ScreeningEdgesTest, ARunThatAnalysesNothingLeavesTheEarlierResults) {
    const std::vector<ATecRecord> earlier = EarlierResults();
    const std::string bytes = ATecBytes();
    // Every issue's monthly bars are unreadable, so the first issue's indicators fail.
    Run(Database().MonthlyConnection, "ALTER TABLE TBL月次 RENAME COLUMN 終値 TO 終値_old");
    sink_.Expect(MsgKind::Warn);
    EXPECT_FALSE(RunManualAnalysis());
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(ATecBytes(), bytes);
    EXPECT_EQ(ATec().ATecTable, earlier);
    EXPECT_EQ(ATec().ATecCount, 2);
}

// A run that ends at an issue whose row is not stored keeps the records of the issues before
// it and none of that issue: a run that stores no row leaves the file as it was, and the
// earlier results for the compound search.
TEST_P(ScreeningEdgesTest, TheFileHoldsOnlyTheRecordsOfIssuesWhoseRowsAreStored) {
    const std::vector<std::string> ids = Ids();
    ASSERT_GT(ids.size(), 5u);
    for (const size_t failing : {size_t{0}, size_t{4}}) {
        SCOPED_TRACE(failing);
        if (failing != 0) SetUp();  // a fresh market for each case
        const std::vector<ATecRecord> earlier = EarlierResults();
        const std::string bytes = ATecBytes();
        RefuseRowWriteOf(ids[failing]);
        sink_.Expect(MsgKind::Warn).Expect(MsgKind::Warn, kUpdateFailedMessage);
        EXPECT_FALSE(RunManualAnalysis());
        EXPECT_TRUE(sink_.AllShown());
        const std::vector<std::string> stored(ids.begin(), ids.begin() + failing);
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), stored);
        if (stored.empty()) {
            EXPECT_EQ(ATecBytes(), bytes);
            EXPECT_EQ(ATec().ATecTable, earlier);
            continue;
        }
        std::vector<std::string> recorded;
        for (const ATecRecord& record : ATec().ATecTable) recorded.push_back(record.銘柄ID);
        EXPECT_EQ(recorded, stored);
        EXPECT_EQ(ATec().ATecCount, static_cast<int16_t>(failing));
        EXPECT_EQ(ATecBytes(), EncodeATecOver(ATec().ATecTable, bytes));
    }
}

// A write the engine refuses ends the run there, whichever write it is and whatever the
// cause: the engine's words once, then the program's. The issues before it stay stored, and
// the records in memory and in the file are theirs, or the earlier ones when none is stored;
// on one thread and with workers alike.
TEST_P(ScreeningEdgesTest, TheRunStopsAtItsFirstRefusedWrite) {
    const bool server = GetParam() == TestEngine::Postgres;
    const std::vector<std::string> ids = Ids();
    ASSERT_GT(ids.size(), 5u);
    const struct {
        const char* name;
        std::function<void()> refuse;
        size_t stored;  // the issues before the refused write
    } cases[] = {
        // Every flag is set before the run, so the run's reset is the first to clear one.
        {"the flags' reset",
         [&] { RefuseFlagsWhen("OLD.斜線D = 1 AND OLD.銘柄ID = '" + ids[2] + "'"); }, 0},
        {"an issue's flags",
         [&] { RefuseFlagsWhen("OLD.斜線D = 0 AND NEW.銘柄ID = '" + ids[4] + "'"); }, 4},
        {"an issue's row", [&] { RefuseRowWriteOf(ids[4]); }, 4},
        // A folder the program may not write to, or a server that keeps the catalog read-only.
        {"a read-only catalog",
         [&] {
             Daily(server ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                          : "PRAGMA query_only = 1");
         },
         0},
    };
    for (const auto& c : cases) {
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            SetUp();  // a fresh market for each case
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<ATecRecord> earlier = EarlierResults();
            const std::string earlierBytes = ATecBytes();
            Daily("UPDATE TBL銘柄属性 SET 斜線D = 1, 関門D = 1, 斜線M = 1, 関門M = 1");
            c.refuse();
            std::string sql;
            ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
            ScriptedSink sink;
            sink.Expect(MsgKind::Warn).Expect(MsgKind::Warn, kUpdateFailedMessage);
            EXPECT_FALSE(RunAnalysisLoop(sql, threads));
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), 2u);
            const std::vector<std::string> stored(ids.begin(), ids.begin() + c.stored);
            EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), stored);
            if (stored.empty()) {
                EXPECT_EQ(RecordIds(ATec().ATecTable), RecordIds(earlier));
                EXPECT_TRUE(ATec().ATecTable == earlier);
                EXPECT_TRUE(ATecBytes() == earlierBytes);
            } else {
                EXPECT_EQ(RecordIds(ATec().ATecTable), stored);
                EXPECT_TRUE(ATecBytes() == EncodeATecOver(ATec().ATecTable, earlierBytes));
            }
            EXPECT_TRUE(ParseATec(ATecBytes()) == ATec().ATecTable);
            EXPECT_EQ(ATec().ATecCount, static_cast<int16_t>(ATec().ATecTable.size()));
        }
    }
}

// The compound search reads the records in memory until the next start, which reads the file:
// the two stay equal when the run writes no file, whether its options are off or the file
// cannot be written.
TEST_P(ScreeningEdgesTest, TheRecordsInMemoryAreThoseOfTheFile) {
    const struct {
        const char* name;
        bool options;
        bool fileRefused;
    } cases[] = {{"every option off", false, false}, {"a file that cannot be written", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh market for each case
        ASSERT_FALSE(HasFatalFailure());
        AllOptions(c.options ? 1 : 0);
        const std::vector<ATecRecord> earlier = EarlierResults();
        const std::string earlierBytes = ATecBytes();
        ScriptedSink sink;
        if (c.fileRefused) {
            sink.Expect(MsgKind::Warn, kErrDiskFull);
            InjectAtomicWriteFault(0, ENOSPC);
        }
        EXPECT_EQ(RunManualAnalysis(), !c.fileRefused);
        ClearAtomicWriteFault();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), Ids());
        EXPECT_TRUE(ATecBytes() == earlierBytes);
        EXPECT_EQ(RecordIds(ATec().ATecTable), RecordIds(earlier));
        EXPECT_TRUE(ATec().ATecTable == earlier);
        EXPECT_EQ(ATec().ATecCount, static_cast<int16_t>(earlier.size()));
    }
}

// The newest close of an issue changes after the run has read its bars and before it writes
// its row (here by a trigger on the issue's own flag write, which comes between the two): the
// row's 株価 and 前日比 are those of the rows as stored, not of the bars the run read; on one
// thread and with workers alike.
TEST_P(ScreeningEdgesTest, ARowChangedUnderTheRunGetsTheSummaryOfItsStoredRows) {
    const bool server = GetParam() == TestEngine::Postgres;
    const std::vector<std::string> ids = Ids();
    ASSERT_GT(ids.size(), 6u);
    const std::string id = ids[5];
    const std::string newest = "(SELECT MAX(日付) FROM TBL日次 WHERE 銘柄ID = '" + id + "')";
    const std::string change =
        "UPDATE TBL日次 SET 終値 = 999 WHERE 銘柄ID = '" + id + "' AND 日付 = " + newest;
    const std::string when = "OLD.斜線D = 0 AND NEW.銘柄ID = '" + id + "'";
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetUp();  // a fresh market for each case
        ASSERT_FALSE(HasFatalFailure());
        // The run's reset clears the flags first; the issue's own flag write finds them 0.
        Daily("UPDATE TBL銘柄属性 SET 斜線D = 1");
        if (server) {
            Daily("CREATE OR REPLACE FUNCTION change_close() RETURNS trigger AS $$BEGIN " + change +
                  "; RETURN NEW; END$$ LANGUAGE plpgsql");
            Daily(
                "CREATE TRIGGER change_close AFTER UPDATE OF 斜線D ON TBL銘柄属性 FOR EACH ROW "
                "WHEN (" +
                when + ") EXECUTE FUNCTION change_close()");
        } else {
            Daily("CREATE TRIGGER change_close AFTER UPDATE OF 斜線D ON TBL銘柄属性 WHEN " + when +
                  " BEGIN " + change + "; END");
        }
        RecordsetPtr before =
            Daily("SELECT 終値, 出来高 FROM TBL日次 WHERE 銘柄ID = ? ORDER BY 日付 DESC", {id});
        ASSERT_GT(before->RecordCount(), 1);
        ASSERT_NE(FieldNumber(before->Row(0).at(0)), 999);
        ASSERT_GT(FieldNumber(before->Row(0).at(1)), 0);
        ASSERT_GT(FieldNumber(before->Row(1).at(1)), 0);
        const double previous = FieldNumber(before->Row(1).at(0));
        std::string sql;
        ASSERT_TRUE(MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql));
        EXPECT_TRUE(RunAnalysisLoop(sql, threads));
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_TRUE(sink_.Shown().empty());
        RecordsetPtr row = Daily("SELECT 株価, 前日比 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
        EXPECT_EQ(FieldNumber(row->Row(0).at(0)), 999);
        EXPECT_EQ(FieldNumber(row->Row(0).at(1)), 999 - previous);
        // Every issue's 株価 is its newest stored close, as a whole number.
        EXPECT_EQ(Ids("WHERE ABS(株価 - (SELECT d.終値 FROM TBL日次 d WHERE d.銘柄ID = "
                      "TBL銘柄属性.銘柄ID ORDER BY d.日付 DESC LIMIT 1)) > 0.5"),
                  std::vector<std::string>{});
    }
}

// Two PCs' analysis runs at once: the other PC's run is part way through a batch, holding the
// rows of its issues so far, when this PC's run begins. This run waits for that batch, which
// goes on without waiting for this run: the server's rows are stored in the order the other
// way round to the issues', the order a bare UPDATE takes them in. And should a writer hold a
// row of the batch and then wait for the run, so that the server ends this run's batch for a
// deadlock, the batch runs again before anything is said.
TEST_P(ScreeningEdgesTest, TwoRunsAtOnceNeverDeadlock) {
    const bool server = GetParam() == TestEngine::Postgres;
    const std::vector<std::string> ids = Ids();
    ASSERT_GT(ids.size(), 6u);
    const std::string last = ids.back();
    const struct {
        const char* name;
        std::vector<std::string> taken;  // by the other PC, in this order
        std::string next;  // the other PC's next write, once this run waits; none: it waits
        bool reversedStore;
        bool serverOnly;
    } cases[] = {
        {"another run's batch", {ids[3], ids[4], ids[5]}, ids[6], true, false},
        {"a writer that holds a row of the batch, then waits for the run", {last}, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serverOnly && !server) continue;
        if (&c != cases) SetUp();  // a fresh market for each case
        if (server) {
            std::vector<std::string> order = ids;
            if (c.reversedStore) std::reverse(order.begin(), order.end());
            for (const std::string& id : order)
                Daily("UPDATE TBL銘柄属性 SET メモ = メモ WHERE 銘柄ID = ?", {id});
            ASSERT_EQ(FirstColumnTexts(Daily("SELECT 銘柄ID FROM TBL銘柄属性")), order);
        }
        const int64_t pid = server ? BackendPid(Database().DailyConnection) : 0;
        OtherPc other(Database().DailyConnection, [&](OtherPc& pc) {
            const std::string flags =
                "UPDATE TBL銘柄属性 SET 斜線D = 0, 関門D = 0   , 斜線M = 0, 関門M = 0 WHERE 銘柄ID "
                "= ?";
            pc.Sql("BEGIN");
            for (const std::string& id : c.taken) pc.Sql(flags, {id});
            pc.Mark();
            if (server) {
                // Should the two meet, the server process that looks for the deadlock first
                // ends its own transaction. This run began to wait before the other PC's next
                // write closes the circle, and looks deadlock_timeout after that: the other
                // PC's must not look first, however loaded the machine is.
                pc.Sql("SET LOCAL deadlock_timeout = '1min'");
                // The other run's next write must find its row free: a deadlock would hold
                // it until the server ends one of the two.
                if (c.reversedStore) pc.Sql("SET LOCAL lock_timeout = '500ms'");
                EXPECT_TRUE(pc.AwaitLockWaitOf(pid));
                // The wait for the run is one for its table, which the server hands over at
                // once when the run's transaction ends: the batch begun again waits behind it.
                // A row would go to whichever took it first, and the batch could take it back
                // and meet the other PC again.
                if (c.next.empty())
                    pc.Sql("LOCK TABLE TBL銘柄属性 IN SHARE ROW EXCLUSIVE MODE");
                else
                    pc.Sql(flags, {c.next});
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            pc.Sql("COMMIT");
        });
        ASSERT_TRUE(other.AwaitMark());
        EXPECT_TRUE(RunManualAnalysis());
        EXPECT_EQ(other.Failures(), std::vector<std::string>{});
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), ids);
    }
}

// The largest volume a double holds is written as it is: its fifteen-digit form would read
// past every double.
TEST_P(ScreeningEdgesTest, AVolumeAtTheLargestDoubleIsWrittenAndTheRunGoesOn) {
    const std::vector<std::string> ids = Ids();
    ASSERT_GT(ids.size(), 3u);
    Daily(
        "UPDATE TBL日次 SET 出来高 = ? WHERE 銘柄ID = ? AND 日付 = (SELECT MAX(日付) FROM "
        "TBL日次 WHERE 銘柄ID = ?)",
        {DBL_MAX, ids[2], ids[2]});
    EXPECT_TRUE(RunManualAnalysis());
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(Ids("WHERE 上昇率 IS NOT NULL"), ids);
    EXPECT_EQ(Daily("SELECT 出来高 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {ids[2]})->Number(0),
              DBL_MAX);
}

// Issues that never turned come first when the list is ordered by the turn date upwards,
// and last downwards, on every engine.
TEST_P(ScreeningEdgesTest, IssuesWithoutATurnDateComeFirstUpwardsAndLastDownwards) {
    const std::vector<std::string> ids = Ids();
    ASSERT_GT(ids.size(), 4u);
    Daily("UPDATE TBL銘柄属性 SET 転換日 = NULL");
    Daily("UPDATE TBL銘柄属性 SET 転換日 = 20240301 WHERE 銘柄ID = ?", {ids[1]});
    Daily("UPDATE TBL銘柄属性 SET 転換日 = 20240105 WHERE 銘柄ID = ?", {ids[3]});
    SearchSettei& search = Settei().Record.SearchSettei;
    search.CBO_Fields = 2;
    const std::vector<std::string> never = FirstColumnTexts(
        Daily("SELECT a.銘柄ID FROM TBL銘柄属性 a JOIN TBL市場 m ON a.市場コード = m.市場コード "
              "WHERE a.転換日 IS NULL ORDER BY a.証券コード, m.表示順"));
    ASSERT_EQ(never.size(), ids.size() - 2);
    const struct {
        int16_t desc;
        std::vector<std::string> turned;
        bool neverFirst;
    } cases[] = {{0, {ids[3], ids[1]}, true}, {-1, {ids[1], ids[3]}, false}};
    for (const auto& c : cases) {
        search.OPT_Desc = c.desc;
        std::vector<std::string> expected = c.neverFirst ? never : c.turned;
        const std::vector<std::string>& rest = c.neverFirst ? c.turned : never;
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(CompoundSearchIds(), expected) << (c.desc ? "downwards" : "upwards");
    }
}
