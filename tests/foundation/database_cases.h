/*
 * Runs statements and bar reads through ExecuteSql, ExecuteNumberSql, LoadBars and LoadBarNumbers
 * against the catalogs of a MarketFixture built for the engine given as the test parameter. SetUp
 * builds the market and installs a session-lost hook that counts its calls in exits_; TearDown
 * removes the hook, so each case starts from zero. Cases that expect a failure set up a
 * ScriptedSink with the expected message kind before the call and check AllShown after it. Some
 * cases change state reached through Database(), such as ConnectionPrefix, BeforeStatement or the
 * open price catalogs, and set it back before they end.
 */
#pragma once
// The database road's cases, run on SQLite (database_test) and on the throwaway
// PostgreSQL server (database_pg_test).
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <algorithm>
#include <memory>
#include <thread>

#include "foundation/database.h"
#include "foundation/signin.h"
#include "foundation/sql_builders.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

class DatabaseRoad : public testing::TestWithParam<TestEngine> {
  protected:
    void SetUp() override {
        market_ = std::make_unique<MarketFixture>(GetParam());
        KABUTO_REQUIRE_MARKET(*market_);
        // The hook captures this, so TearDown has to clear it before the fixture goes away; cases
        // read exits_ to see how many times a lost session was reported.
        SetSessionLostExit([this] { ++exits_; });
    }
    void TearDown() override { SetSessionLostExit(nullptr); }

    // Runs a statement on the daily catalog that must succeed.
    RecordsetPtr Daily(std::string statement, const std::vector<FieldValue>& parameters = {}) {
        RecordsetPtr rs;
        // EXPECT rather than ASSERT: a failed statement is recorded and the test goes on with
        // whatever rs holds.
        EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs, parameters)) << statement;
        return rs;
    }
    int CountDaily(const std::string& issueId) {
        RecordsetPtr rs = Daily("SELECT COUNT(*) FROM TBL日次 WHERE 銘柄ID = ?", {issueId});
        // -1 tells a failed count apart from an issue that has no daily rows.
        return rs ? static_cast<int>(rs->Number(0)) : -1;
    }

    std::unique_ptr<MarketFixture> market_;
    int exits_ = 0;
};

TEST_P(DatabaseRoad, RewritesDeleteStarAndDoubledQuotesAndHandsTheStatementBack) {
    const std::string id = market_->Summary().FirstIssueId;
    std::string statement = "DELETE * FROM TBL日次 WHERE 銘柄ID = '" + id + "'";
    RecordsetPtr rs;
    ASSERT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs));
    // ExecuteSql takes the statement by reference and hands back its rewrite: "DELETE * FROM"
    // loses only the star, so the two spaces around it stay, giving "DELETE  FROM".
    EXPECT_EQ(statement, "DELETE  FROM TBL日次 WHERE 銘柄ID = '" + id + "'");
    EXPECT_EQ(CountDaily(id), 0);

    statement = "UPDATE TBL銘柄属性 SET メモ = \"\" WHERE 銘柄ID = '" + id + "'";
    ASSERT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs));
    // The two double quotes become an empty single-quoted literal.
    EXPECT_EQ(statement, "UPDATE TBL銘柄属性 SET メモ = '' WHERE 銘柄ID = '" + id + "'");
    rs = Daily("SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
    ASSERT_EQ(rs->RecordCount(), 1);
    // The column then holds an empty text rather than a Null.
    EXPECT_FALSE(IsNull(rs->Field(0)));
    EXPECT_EQ(rs->Text(0), "");
}

TEST_P(DatabaseRoad, LowerCaseDeleteStarIsSentUnchangedAndFailsThroughMsgWarn) {
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn);
    std::string statement = "delete * from TBL日次";
    RecordsetPtr rs;
    EXPECT_FALSE(ExecuteSql(Database().DailyConnection, statement, rs));
    // The star rewrite matches only the upper-case keyword, so this statement reaches the engine
    // as written, is rejected with a warning, and the daily rows remain.
    EXPECT_EQ(statement, "delete * from TBL日次");
    EXPECT_EQ(rs, nullptr);
    EXPECT_TRUE(sink.AllShown());
    EXPECT_GT(CountDaily(market_->Summary().FirstIssueId), 0);
}

TEST_P(DatabaseRoad, BoundValuesAreStoredVerbatim) {
    const std::string id = market_->Summary().FirstIssueId;
    // Bound as a parameter, the quotes, semicolon and DROP are stored as plain text; the check on
    // TBL日次 afterwards shows that no second statement ran.
    const std::string memo = "' OR '1'='1 \"\" ; DROP TABLE TBL日次";
    Daily("UPDATE TBL銘柄属性 SET メモ = ? WHERE 銘柄ID = ?", {memo, id});
    RecordsetPtr rs = Daily("SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Text(0), memo);
    EXPECT_GT(CountDaily(id), 0);
}

TEST_P(DatabaseRoad, ParametersOfEveryKindAndMarkersInsideLiterals) {
    const std::string id = market_->Summary().FirstIssueId;
    // The '?' inside the literal is not a marker, so the five markers take the five values in
    // order: "x" joins the literal to give "?x", monostate binds a Null, and the double and the
    // int64 bind numbers.
    Daily("UPDATE TBL銘柄属性 SET 銘柄名 = '?' || ?, メモ = ?, 株価 = ?, 注目 = ? WHERE 銘柄ID = ?",
          {std::string("x"), std::monostate{}, 1234.5, int64_t{3}, id});
    RecordsetPtr rs =
        Daily("SELECT 銘柄名, メモ, 株価, 注目 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Text(0), "?x");
    EXPECT_TRUE(IsNull(rs->Field(1)));
    EXPECT_EQ(rs->Number(2), 1234.5);
    EXPECT_EQ(rs->Number(3), 3);

    ScriptedSink sink;
    sink.Expect(MsgKind::Warn);
    std::string statement = "SELECT 銘柄名 FROM TBL銘柄属性 WHERE 銘柄ID = ?";
    // One marker given two values is refused with a warning rather than run.
    EXPECT_FALSE(ExecuteSql(Database().DailyConnection, statement, rs, {id, id}));
    EXPECT_TRUE(sink.AllShown());
}

TEST_P(DatabaseRoad, LoadBarsReadsEachBarTableInOrder) {
    const MarketSummary& summary = market_->Summary();
    RecordsetPtr rs;
    // With -1 the first row read matches the first date; with 0 (below) the first weekly row is
    // the newest week. Daily rows have 6 fields and weekly rows 7, the seventh holding the row's
    // last date.
    ASSERT_TRUE(LoadBars(summary.FirstIssueId, kDailyTable, -1, rs));
    ASSERT_EQ(rs->RecordCount(), 300);
    ASSERT_EQ(rs->FieldCount(), 6);
    rs->MoveFirst();
    EXPECT_EQ(rs->Number(0), summary.FirstDate);
    EXPECT_GE(rs->Number(2), rs->Number(1));  // high over open
    EXPECT_LE(rs->Number(3), rs->Number(4));  // low under close

    ASSERT_TRUE(LoadBars(summary.FirstIssueId, kWeeklyTable, 0, rs));
    ASSERT_EQ(rs->FieldCount(), 7);
    rs->MoveFirst();
    EXPECT_EQ(rs->Number(6), summary.LastDate);  // the newest week ends on the last day
    EXPECT_GE(rs->Number(6), rs->Number(0));

    ASSERT_TRUE(LoadBars(summary.FirstIssueId, kMonthlyTable, -1, rs));
    rs->MoveFirst();
    EXPECT_EQ(rs->Number(0), summary.FirstDate);

    // Neither a table of another kind, an empty name, nor the daily table spelt in lower case is
    // accepted; the recordset stays null.
    for (const char* table : {"TBL市場", "", "tbl日次"}) {
        RecordsetPtr none;
        EXPECT_FALSE(LoadBars(summary.FirstIssueId, table, -1, none)) << table;
        EXPECT_EQ(none, nullptr);
    }
}

// Each monthly row covers the daily rows whose date lies between its fields 0 and 6, and its high
// and low must equal theirs. Volumes, field 5, must add up to the same total.
TEST_P(DatabaseRoad, WeeklyAndMonthlyRowsAgreeWithTheDailyRows) {
    const std::string id = market_->Summary().FirstIssueId;
    RecordsetPtr daily, monthly;
    ASSERT_TRUE(LoadBars(id, kDailyTable, -1, daily));
    ASSERT_TRUE(LoadBars(id, kMonthlyTable, -1, monthly));
    double volume = 0;
    for (int i = 0; i < daily->RecordCount(); ++i) volume += FieldNumber(daily->Row(i)[5]);
    double monthlyVolume = 0;
    for (int i = 0; i < monthly->RecordCount(); ++i) {
        const auto& row = monthly->Row(i);
        monthlyVolume += FieldNumber(row[5]);
        // low starts at 1e300 so the first day in range replaces it; high starting at 0 assumes
        // prices above zero.
        double high = 0, low = 1e300;
        for (int k = 0; k < daily->RecordCount(); ++k) {
            const int date = static_cast<int>(FieldNumber(daily->Row(k)[0]));
            if (date < FieldNumber(row[0]) || date > FieldNumber(row[6])) continue;
            high = std::max(high, FieldNumber(daily->Row(k)[2]));
            low = std::min(low, FieldNumber(daily->Row(k)[3]));
        }
        EXPECT_EQ(FieldNumber(row[2]), high) << i;
        EXPECT_EQ(FieldNumber(row[3]), low) << i;
    }
    EXPECT_EQ(volume, monthlyVolume);
}

TEST_P(DatabaseRoad, AttributeQueryJoinsMarketsAndKeepsIssuesWithoutIndustry) {
    // An issue of a market that TBL市場 does not know is left out.
    Daily(
        "INSERT INTO TBL銘柄属性 (銘柄ID,銘柄名,証券コード,市場コード,業種コード) VALUES "
        "('9999999','迷子','9999','999','0050')");
    RecordsetPtr rs = Daily(MakeIssueAttrSql(kAllIssuesListTail));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->FieldCount(), 39);
    // The row count equals the market's issue count, so the inserted row with market 999 is not
    // among the results.
    EXPECT_EQ(rs->RecordCount(), market_->Summary().IssueCount);
    int withoutIndustry = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        EXPECT_FALSE(IsNull(rs->Field(35)));
        // Exactly one listed row with the code 9999 has a Null in field 38, which shows that the
        // join keeps an issue that has no industry.
        if (rs->Text(kIssueAttrColumns[5]) == "9999") {
            EXPECT_TRUE(IsNull(rs->Field(38)));
            ++withoutIndustry;
        }
    }
    EXPECT_EQ(withoutIndustry, 1);

    rs = Daily(MakeSijouSql());
    // The twelve markets come back in the order listed below, which is not the order of their
    // codes.
    ASSERT_EQ(rs->RecordCount(), 12);
    const char* order[] = {"211", "212", "213", "214", "030", "100",
                           "011", "012", "040", "013", "020", "021"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(FieldText(rs->Row(i)[0]), order[i]);
}

TEST_P(DatabaseRoad, SplitsAndJoinedListingAreStored) {
    const MarketSummary& summary = market_->Summary();
    // The split row holds the date in field 1 and the factor in field 2.
    RecordsetPtr rs = Daily("SELECT * FROM TBL分割係数 WHERE 銘柄ID = ?", {summary.SplitIssueId});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Number(1), summary.SplitDate);
    EXPECT_EQ(rs->Number(2), summary.SplitFactor);
    const int older = CountDaily(summary.JoinedOlderIssueId);
    const int newer = CountDaily(summary.JoinedIssueId);
    EXPECT_GT(older, 0);
    // The older and newer issues of the joined listing share the 300 daily rows between them.
    EXPECT_EQ(older + newer, 300);
}

TEST_P(DatabaseRoad, TransactionsCoverTheStatementsThatFollow) {
    const std::string id = market_->Summary().FirstIssueId;
    const CatalogConnection& daily = Database().DailyConnection;
    // Statements run through Daily on the same connection fall inside the transaction: the
    // rollback brings back all 300 rows, while the commit keeps them deleted.
    ASSERT_TRUE(BeginTrans(daily));
    Daily("DELETE FROM TBL日次 WHERE 銘柄ID = ?", {id});
    EXPECT_EQ(CountDaily(id), 0);
    ASSERT_TRUE(RollbackTrans(daily));
    EXPECT_EQ(CountDaily(id), 300);
    ASSERT_TRUE(BeginTrans(daily));
    Daily("DELETE FROM TBL日次 WHERE 銘柄ID = ?", {id});
    ASSERT_TRUE(CommitTrans(daily));
    EXPECT_EQ(CountDaily(id), 0);
}

TEST_P(DatabaseRoad, ClosedPriceCatalogsRunNothingUntilOpenedAgain) {
    // With the price catalogs closed the daily connection is unset, and every statement fails with
    // a warning.
    ClosePriceDatabases();
    EXPECT_FALSE(Database().DailyConnection.IsSet());
    // No connection, no rewrite: the caller's statement stays as it was written.
    for (const std::string& written :
         {MakeSijouSql(), std::string("DELETE * FROM TBL日次 WHERE 銘柄ID = \"\"")}) {
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn);
        std::string statement = written;
        RecordsetPtr rs;
        EXPECT_FALSE(ExecuteSql(Database().DailyConnection, statement, rs));
        EXPECT_EQ(statement, written);
    }
    // Reopening sets the connection again, and the same query returns the twelve markets.
    ASSERT_TRUE(OpenPriceDatabases());
    EXPECT_EQ(Daily(MakeSijouSql())->RecordCount(), 12);
}

TEST_P(DatabaseRoad, RecordsetCloseIsSafeTwice) {
    RecordsetPtr rs = Daily(MakeSijouSql());
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Text("市場名"), "東証プライム");
    // CloseRecordset sets the pointer to null, and a second call on the null pointer leaves it
    // null.
    CloseRecordset(rs);
    EXPECT_EQ(rs, nullptr);
    CloseRecordset(rs);
    EXPECT_EQ(rs, nullptr);
}

TEST_P(DatabaseRoad, EveryStatementChecksTheSessionFirst) {
    // Another PC writes its own stamp into the user row.
    std::string error;
    // The user row is written through its own connection string, so the daily connection sees a
    // stamp that is not this session's.
    ASSERT_TRUE(RunCatalogSql(
        UserConnectionString(), "UPDATE velm_user_test SET up_date = ? WHERE velm_user_test_id = ?",
        {std::string("2030/01/01 00:00:00 other"), int64_t{market_->UserRowId()}}, nullptr, error))
        << error;
    ScriptedSink sink;
    sink.Expect(MsgKind::Plain, kSessionLostMessage);
    std::string statement = MakeSijouSql();
    RecordsetPtr rs;
    // The statement fails with the session-lost message as a Plain box, calls the exit hook once
    // and returns no recordset.
    EXPECT_FALSE(ExecuteSql(Database().DailyConnection, statement, rs));
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(rs, nullptr);
    EXPECT_TRUE(sink.AllShown());
}

TEST_P(DatabaseRoad, AnUnreachableUserCatalogIsNotATakeover) {
    const std::string prefix = Database().ConnectionPrefix;
    // A prefix naming a folder that cannot be reached leaves the user catalog unreachable for the
    // session check.
    Database().ConnectionPrefix = "Driver=QSQLITE;Data Source=/nonexistent-kabuto/;";
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn);
    std::string statement = MakeSijouSql();
    RecordsetPtr rs;
    EXPECT_FALSE(ExecuteSql(Database().DailyConnection, statement, rs));
    ASSERT_EQ(sink.Shown().size(), 1u);
    // rfind with position 0 checks that the single warning starts with kNotConnectedMessage;
    // exits_ staying 0 shows that an unreachable user catalog does not count as a lost session.
    EXPECT_EQ(sink.Shown()[0].second.rfind(kNotConnectedMessage, 0), 0u) << sink.Shown()[0].second;
    EXPECT_EQ(exits_, 0);
    Database().ConnectionPrefix = prefix;
    // With the prefix set back, the same statement runs again.
    EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs));
}

TEST_P(DatabaseRoad, NumberRowsGiveWhatTheRecordsetsFieldsGive) {
    const std::string id = market_->Summary().FirstIssueId;
    // Integers, doubles, Nulls and texts, one of them not a number.
    std::string statement =
        "SELECT 最終日, 株価, メモ, 証券コード, 銘柄名, 売買単位 FROM TBL銘柄属性 ORDER BY 銘柄ID";
    RecordsetPtr recordset = Daily(statement);
    NumberRows rows;
    // ExecuteNumberSql and ExecuteSql run the same statement, so each cell's Number and IsNull can
    // be compared with FieldNumber and IsNull of the matching recordset cell; the Null cells make
    // AnyNull true.
    ASSERT_TRUE(ExecuteNumberSql(Database().DailyConnection, statement, rows));
    ASSERT_EQ(rows.RecordCount(), recordset->RecordCount());
    ASSERT_EQ(rows.FieldCount(), 6);
    for (int r = 0; r < rows.RecordCount(); ++r)
        for (int f = 0; f < rows.FieldCount(); ++f) {
            const FieldValue& value = recordset->Row(r)[f];
            EXPECT_DOUBLE_EQ(rows.Number(r, f), FieldNumber(value)) << r << " " << f;
            EXPECT_EQ(rows.IsNull(r, f), IsNull(value)) << r << " " << f;
        }
    EXPECT_TRUE(rows.AnyNull());

    for (const char* table : {kDailyTable, kWeeklyTable, kMonthlyTable}) {
        RecordsetPtr bars;
        // For each bar table, the first and last cells read by LoadBarNumbers match those of
        // LoadBars.
        ASSERT_TRUE(LoadBars(id, table, 0, bars));
        ASSERT_TRUE(LoadBarNumbers(id, table, 0, rows));
        ASSERT_EQ(rows.RecordCount(), bars->RecordCount()) << table;
        ASSERT_GT(rows.RecordCount(), 0) << table;
        const int last = rows.RecordCount() - 1;
        EXPECT_DOUBLE_EQ(rows.Number(0, 0), FieldNumber(bars->Row(0)[0])) << table;
        EXPECT_DOUBLE_EQ(rows.Number(last, 4), FieldNumber(bars->Row(last)[4])) << table;
    }
    // A table that is not a bar table is refused here as well.
    EXPECT_FALSE(LoadBarNumbers(id, "TBL市場", 0, rows));
}

TEST_P(DatabaseRoad, ANumberStatementFailsAsAnyStatement) {
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn);
    std::string statement = "SELECT no_such_column FROM TBL日次";
    NumberRows rows;
    // An unknown column fails with a warning, just as a recordset statement would.
    EXPECT_FALSE(ExecuteNumberSql(Database().DailyConnection, statement, rows));
    EXPECT_TRUE(sink.AllShown());

    std::string error;
    ASSERT_TRUE(RunCatalogSql(
        UserConnectionString(), "UPDATE velm_user_test SET up_date = ? WHERE velm_user_test_id = ?",
        {std::string("2030/01/01 00:00:00 other"), int64_t{market_->UserRowId()}}, nullptr, error))
        << error;
    // After the stamp is changed, a number statement also reports the lost session and calls the
    // exit hook once.
    sink.Expect(MsgKind::Plain, kSessionLostMessage);
    statement = "SELECT 日付 FROM TBL日次";
    EXPECT_FALSE(ExecuteNumberSql(Database().DailyConnection, statement, rows));
    EXPECT_EQ(exits_, 1);
    EXPECT_TRUE(sink.AllShown());
}

// A worker reads through connections of its own: the same rows as the main thread, within
// its own reading, without the session check (the main thread makes it), its failures
// kept by its own sink; its connections close when it is done.
TEST_P(DatabaseRoad, AWorkerThreadReadsTheSameRowsThroughItsOwnConnections) {
    const std::string issueId = market_->Summary().FirstIssueId;
    NumberRows mainRows;
    ASSERT_TRUE(LoadBarNumbers(issueId, kDailyTable, -1, mainRows));
    const int connectionsBefore = static_cast<int>(QSqlDatabase::connectionNames().size());
    int sessionChecks = 0;
    // The counter always returns true, so it only records calls; the main thread runs no statement
    // while it is set, so any count would come from the worker.
    Database().BeforeStatement = [&sessionChecks] { return ++sessionChecks > 0; };

    class Collect final : public MessageSink {
      public:
        int Show(MsgKind, const std::string& text, const std::string&) override {
            texts.push_back(text);
            return kAnswerOk;
        }
        std::vector<std::string> texts;
    };
    ScriptedSink mainSink;  // no box on the main thread
    NumberRows workerRows;
    bool read = false;
    bool badRead = true;
    int workerConnections = 0;
    Collect collected;
    std::thread worker([&] {
        // The sink is set before the connections and the reading guard are made and cleared after
        // the block that destroys them, so the worker's failure goes to collected and never to the
        // main sink.
        SetThreadMessageSink(&collected);
        {
            const ThreadReadConnections connections;
            const CatalogReading reading;
            // Reading twice into workerRows still leaves the same row count as the main read, so
            // each read replaces the rows rather than adding to them.
            read = LoadBarNumbers(issueId, kDailyTable, -1, workerRows) &&
                   LoadBarNumbers(issueId, kDailyTable, -1, workerRows);
            std::string bad = "SELECT nothing FROM TBL日次";
            RecordsetPtr none;
            badRead = ExecuteSql(Database().DailyConnection, bad, none);
            // Two reads and one failed statement on the worker open a single extra connection.
            workerConnections = static_cast<int>(QSqlDatabase::connectionNames().size());
        }
        SetThreadMessageSink(nullptr);
    });
    worker.join();
    Database().BeforeStatement = nullptr;

    ASSERT_TRUE(read);
    EXPECT_FALSE(badRead);
    EXPECT_EQ(collected.texts.size(), 1u);
    EXPECT_TRUE(mainSink.Shown().empty());
    EXPECT_EQ(sessionChecks, 0);
    EXPECT_EQ(workerConnections, connectionsBefore + 1);
    // Once the block ends, the worker's connection is gone and the count is back to where it was.
    EXPECT_EQ(static_cast<int>(QSqlDatabase::connectionNames().size()), connectionsBefore);
    ASSERT_EQ(workerRows.RecordCount(), mainRows.RecordCount());
    for (int row = 0; row < static_cast<int>(mainRows.RecordCount()); ++row)
        for (int column = 0; column < 6; ++column)
            ASSERT_EQ(workerRows.Number(row, column), mainRows.Number(row, column)) << row;
    // The main thread's connection is still its own and still open.
    EXPECT_TRUE(LoadBarNumbers(issueId, kDailyTable, -1, workerRows));
}
