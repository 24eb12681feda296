#pragma once
// The data table at the edges of what it stores, run on SQLite and on PostgreSQL.
#include <QCheckBox>

#include "data_table_fixture.h"

// A stored date that is no date sorts above the newest row: a row added without a chosen
// date follows the newest real date, and the day before it gives the change.
TEST_P(DataTableTest, AnAddedRowFollowsTheNewestRealDatePastAnOddRow) {
    InsertDaily(kOneRowIssue, 99999999, {1.0, 1.0, 1.0, 1.0, 1.0});
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        ASSERT_EQ(window.Rows().Count(), 2);
        ASSERT_TRUE(window.Rows().Row(1).Odd);
        window.CMD_Add_Click();
        ASSERT_EQ(window.Rows().Count(), 3);
        EXPECT_EQ(window.Grid().TextMatrix(2, kDtColDate), "2024/01/06");
        EXPECT_EQ(window.Grid().TextMatrix(2, kDtColState), "Add");
        TypeValue(window, 2, kDtColClose, "530");
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_TRUE(StoredRow(kOneRowIssue, 0).empty()) << "no row is stored under the date 0";
    EXPECT_EQ(StoredRow(kOneRowIssue, 20240106),
              (std::vector<FieldValue>{0.0, 530.0, 0.0, 530.0, 1.0}));
    EXPECT_EQ(StoredSummary(kOneRowIssue), (std::vector<FieldValue>{20240106.0, 530.0, 20.0, 1.0}));
}

// Another PC on the same catalogs: a connection of its own, closed when it goes.
class OtherPc {
  public:
    OtherPc()
        : connection_(Database().DailyConnection.ConnectionString + "Workstation ID=other;") {}
    ~OtherPc() { DisconnectCatalog(connection_); }
    OtherPc(const OtherPc&) = delete;
    OtherPc& operator=(const OtherPc&) = delete;

    void Run(const std::string& statement, const std::vector<FieldValue>& parameters) {
        std::string error;
        EXPECT_TRUE(RunCatalogSql(connection_, statement, parameters, nullptr, error)) << error;
    }
    void SetClose(const std::string& id, int32_t date, double close) {
        Run("UPDATE TBL日次 SET 終値 = ? WHERE 銘柄ID = ? AND 日付 = ?",
            {close, id, int64_t{date}});
    }
    void DeleteRow(const std::string& id, int32_t date) {
        Run("DELETE FROM TBL日次 WHERE 銘柄ID = ? AND 日付 = ?", {id, int64_t{date}});
    }

  private:
    std::string connection_;
};

// The other PC writes after this window read its rows. A save writes only what the window
// changed, with the summary of the rows as stored; one that finds a row it changes other
// than the window read it, or gone, stores nothing, says so, and the rows are read again.
TEST_P(DataTableTest, AnotherPcWritesBetweenTheReadAndTheSave) {
    using Row = std::vector<FieldValue>;
    const std::monostate null;
    const Row newest = {139.4, null, 129.0, 144.0, 1039.0};
    Row newestAt150 = newest;
    newestAt150[3] = 150.0;
    const Row untouchedSummary = {20240208.0, 100.0, null, 1.0};
    const std::string id = kLongIssue;
    const struct {
        const char* what;
        std::function<void(OtherPc&)> other;
        std::function<void(FRM_データ表&)> user;
        bool changedElsewhere;
        std::vector<std::pair<int32_t, Row>> stored;  // an empty row: none under the date
        Row summary;
    } cases[] = {
        {"the same row, another value",
         [&](OtherPc& pc) { pc.SetClose(id, 20240209, 150); },
         [](FRM_データ表& w) { TypeValue(w, 1, kDtColVolume, "5000"); },
         false,
         {{20240209, {139.4, null, 129.0, 150.0, 5000.0}}},
         {20240209.0, 150.0, 150.0, 5000.0}},
        {"different rows",
         [&](OtherPc& pc) { pc.SetClose(id, 20240209, 150); },
         [](FRM_データ表& w) { TypeValue(w, 3, kDtColVolume, "5000"); },
         false,
         {{20240209, newestAt150}, {20240207, {137.0, 147.0, 127.0, 142.0, 5000.0}}},
         {20240209.0, 150.0, 150.0, 1039.0}},
        {"the same value",
         [&](OtherPc& pc) { pc.SetClose(id, 20240209, 150); },
         [](FRM_データ表& w) { TypeValue(w, 1, kDtColClose, "160"); },
         true,
         {{20240209, newestAt150}},
         untouchedSummary},
        {"a deleted row edited",
         [&](OtherPc& pc) { pc.DeleteRow(id, 20240209); },
         [](FRM_データ表& w) { TypeValue(w, 1, kDtColClose, "160"); },
         true,
         {{20240209, {}}},
         untouchedSummary},
        {"an edited row deleted",
         [&](OtherPc& pc) { pc.SetClose(id, 20240209, 150); },
         [](FRM_データ表& w) { w.DeleteRows(1, 1); },
         true,
         {{20240209, newestAt150}},
         untouchedSummary},
        {"a deleted row deleted",
         [&](OtherPc& pc) { pc.DeleteRow(id, 20240209); },
         [](FRM_データ表& w) { w.DeleteRows(1, 1); },
         true,
         {{20240209, {}}},
         untouchedSummary},
        {"an edited row re-dated",
         [&](OtherPc& pc) { pc.SetClose(id, 20240209, 150); },
         [&](FRM_データ表& w) {
             sink_.Expect(MsgKind::OkCancel, kDtRedateQuestion, kAnswerOk);
             PickDate(w, 1, QDate(2024, 3, 1));
         },
         true,
         {{20240209, newestAt150}, {20240301, {}}},
         untouchedSummary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WithIssueTable(id, [&](FRM_データ表& window) {
            OtherPc pc;
            c.other(pc);
            c.user(window);
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            if (c.changedElsewhere) sink_.Expect(MsgKind::Warn, kDtChangedElsewhere);
            window.CMD_OK_Click();
            EXPECT_TRUE(sink_.AllShown());
            EXPECT_EQ(window.isVisible(), c.changedElsewhere);
            if (!c.changedElsewhere) return;
            // Read again: the stored rows, nothing marked, so that OK closes at once.
            EXPECT_EQ(window.Rows().Count(), StoredCount(id));
            EXPECT_EQ(window.Grid().TextMatrix(1, kDtColState), "");
            EXPECT_EQ(window.Grid().TextMatrix(1, kDtColDate),
                      c.stored.front().second.empty() ? "2024/02/08" : "2024/02/09");
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        for (const auto& [date, row] : c.stored) EXPECT_EQ(StoredRow(id, date), row) << date;
        EXPECT_EQ(StoredSummary(id), c.summary);
        // The next case starts from the rows as they were.
        Run("DELETE FROM TBL日次 WHERE 銘柄ID = ? AND 日付 > 20240206", {id});
        InsertDaily(id, 20240207, {137.0, 147.0, 127.0, 142.0, 1037.0});
        InsertDaily(id, 20240208, {138.0, 148.0, 128.0, null, null});
        InsertDaily(id, 20240209, newest);
        Run("UPDATE TBL銘柄属性 SET 最終日 = 20240208, 株価 = 100, 前日比 = NULL, 出来高 = 1 "
            "WHERE 銘柄ID = ?",
            {id});
    }
}

// Both PCs add a row under one day, the other PC first. This window's save meets a row it
// never read: it stores nothing, says that another PC changed the issue, and reads the rows
// again, so that the next OK stores what the user then types.
TEST_P(DataTableTest, ADayAnotherPcAddedMeanwhileIsNotAddedAgain) {
    using Row = std::vector<FieldValue>;
    const std::string id = kOneRowIssue;
    const Row stored = {500.0, 520.0, 480.0, 510.0, 100.0};
    const struct {
        const char* what;
        int32_t day;  // the day both PCs add
        Row theirs;   // what the other PC stores under it
        std::function<void(FRM_データ表&)> user;
        std::vector<std::pair<int32_t, Row>> after;  // the rows after the next OK
        Row summary;
    } cases[] = {
        {"the day after the newest",
         20240106,
         {0.0, 525.0, 0.0, 525.0, 1.0},
         [](FRM_データ表& w) {
             w.CMD_Add_Click();
             TypeValue(w, 1, kDtColClose, "530");
             TypeValue(w, 2, kDtColVolume, "200");
         },
         {{20240106, {0.0, 540.0, 0.0, 540.0, 1.0}}, {20240105, stored}},
         {20240106.0, 540.0, 30.0, 1.0}},
        {"a chosen day",
         20240103,
         {0.0, 495.0, 0.0, 495.0, 1.0},
         [](FRM_データ表& w) {
             w.findChild<QCheckBox*>("CHK_Add")->setChecked(true);
             w.findChild<QDateEdit*>("DPC_Add")->setDate(QDate(2024, 1, 3));
             w.CMD_Add_Click();
             TypeValue(w, 2, kDtColClose, "490");
         },
         {{20240105, {500.0, 540.0, 480.0, 540.0, 100.0}},
          {20240103, {0.0, 495.0, 0.0, 495.0, 1.0}}},
         {20240105.0, 540.0, 45.0, 100.0}},
        {"a row moved to the day",
         20240106,
         {0.0, 525.0, 0.0, 525.0, 1.0},
         [&](FRM_データ表& w) {
             sink_.Expect(MsgKind::OkCancel, kDtRedateQuestion, kAnswerOk);
             PickDate(w, 1, QDate(2024, 1, 6));
         },
         {{20240106, {0.0, 540.0, 0.0, 540.0, 1.0}}, {20240105, stored}},
         {20240106.0, 540.0, 30.0, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run("DELETE FROM TBL日次 WHERE 銘柄ID = ?", {id});
        InsertDaily(id, 20240105, stored);
        Run("UPDATE TBL銘柄属性 SET 最終日 = 20240105, 株価 = 510, 前日比 = 5, 出来高 = 100 "
            "WHERE 銘柄ID = ?",
            {id});
        WithIssueTable(id, [&](FRM_データ表& window) {
            c.user(window);
            {
                OtherPc pc;
                Row values = c.theirs;
                values.insert(values.begin(), {id, int64_t{c.day}});
                pc.Run(
                    "INSERT INTO TBL日次 (銘柄ID,日付,始値,高値,安値,終値,出来高) VALUES "
                    "(?,?,?,?,?,?,?)",
                    values);
            }
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
                .Expect(MsgKind::Warn, kDtChangedElsewhere);
            window.CMD_OK_Click();
            EXPECT_TRUE(sink_.AllShown());
            ASSERT_TRUE(window.isVisible());
            EXPECT_EQ(StoredRow(id, c.day), c.theirs) << "nothing of the save is stored";
            EXPECT_EQ(StoredRow(id, 20240105), stored);
            // Read again: the rows as stored, nothing marked.
            ASSERT_EQ(window.Rows().Count(), 2);
            for (int r = 1; r <= 2; ++r) {
                EXPECT_EQ(window.Rows().Row(r).State, "") << r;
                EXPECT_EQ(window.Rows().Row(r).Date, c.after[r - 1].first) << r;
            }
            TypeValue(window, 1, kDtColClose, "540");
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(StoredCount(id), 2);
        for (const auto& [date, row] : c.after) EXPECT_EQ(StoredRow(id, date), row) << date;
        EXPECT_EQ(StoredSummary(id), c.summary);
    }
}

// The other PC deleted the issue, its attribute row and its rows, after this window read
// them: whatever the save would write, nothing is stored and the user is told.
TEST_P(DataTableTest, ASaveOfAnIssueAnotherPcDeletedStoresNothing) {
    const struct {
        const char* issue;
        std::function<void(FRM_データ表&)> user;
    } cases[] = {
        {kEmptyIssue,
         [](FRM_データ表& w) {
             w.CMD_Add_Click();
             TypeValue(w, 1, kDtColClose, "300");
         }},
        {kOneRowIssue, [](FRM_データ表& w) { TypeValue(w, 1, kDtColClose, "515"); }},
        {kLongIssue, [](FRM_データ表& w) { w.DeleteRows(1, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issue);
        const std::string id = c.issue;
        WithIssueTable(id, [&](FRM_データ表& window) {
            OtherPc pc;
            pc.Run("DELETE FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id});
            pc.Run("DELETE FROM TBL日次 WHERE 銘柄ID = ?", {id});
            c.user(window);
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
                .Expect(MsgKind::Warn, kDtChangedElsewhere);
            window.CMD_OK_Click();
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.Rows().Count(), 0);
        });
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(StoredCount(id), 0);
        EXPECT_EQ(Daily("SELECT COUNT(*) FROM TBL銘柄属性 WHERE 銘柄ID = ?", {id})->Number(0), 0);
    }
}

// After a save the list shows the summary of the stored rows, also where the attribute row
// already held it: another PC's save wrote it, while this PC's list still shows the value it
// read at start.
TEST_P(DataTableTest, TheListShowsTheStoredSummaryAfterASaveThatFoundItWritten) {
    const std::string id = kLongIssue;
    const int row = ListRowOf(id);
    ASSERT_EQ(SelectionWindow().Grid().TextMatrix(row, 6), "100");
    {
        OtherPc pc;
        pc.SetClose(id, 20240209, 150);
        pc.Run(
            "UPDATE TBL銘柄属性 SET 最終日 = 20240209, 株価 = 150, 前日比 = 150, 出来高 = 1039 "
            "WHERE 銘柄ID = ?",
            {id});
    }
    WithIssueTable(id, [&](FRM_データ表& window) {
        TypeValue(window, 3, kDtColVolume, "5000");
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(StoredSummary(id), (std::vector<FieldValue>{20240209.0, 150.0, 150.0, 1039.0}));
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 6), "150");
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 7), "150");
}
