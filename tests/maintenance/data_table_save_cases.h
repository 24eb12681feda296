/*
 * Parameterized DataTableTest cases that drive the data table window through edits, deletions and
 * its OK button, then read back the stored daily rows, their count and the issue's summary. Each
 * case opens the window through WithIssueTable and queues the boxes it expects on sink_ before the
 * click that shows them. Once the window is done, each case checks sink_.AllShown(). The failure
 * cases make the engine refuse or throw part-way through a save. They then check that nothing was
 * kept, that the window stays open with its pending rows, and that the next save writes once.
 */
#pragma once
// The data table's saves, run on SQLite and on PostgreSQL.
#include "data_table_fixture.h"
#include "foundation/issue_edit_queue.h"
#include "support/transaction_probe.h"

TEST_P(DataTableTest, AVolumeEditKeepsTheStoredDecimalsAndTheListFollows) {
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        // The grid shows the open rounded to "139", while the stored value is 139.4; the save must
        // leave that decimal alone, as checked below.
        EXPECT_EQ(window.Grid().TextMatrix(1, kDtColOpen), "139");
        // The typed volume comes back with a thousands separator, and the row is marked Change so
        // that the save writes it.
        TypeValue(window, 1, kDtColVolume, "5000");
        EXPECT_EQ(window.Grid().TextMatrix(1, kDtColVolume), "5,000");
        EXPECT_EQ(window.Grid().TextMatrix(1, kDtColState), "Change");
        // The question is queued before the click because CMD_OK_Click shows it, and kAnswerOk
        // lets the save go on.
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    // Stored fields run open, high, low, close, volume: only the volume changed, the Null high
    // stays Null and 139.4 is untouched.
    EXPECT_EQ(StoredRow(kLongIssue, 20240209),
              (std::vector<FieldValue>{139.4, std::monostate{}, 129.0, 144.0, 5000.0}));
    EXPECT_EQ(StoredCount(kLongIssue), 40);
    // 最終日, 株価 and 前日比 from the newest two rows; the close before is Null, shown 0.
    EXPECT_EQ(StoredSummary(kLongIssue),
              (std::vector<FieldValue>{20240209.0, 144.0, 144.0, 5000.0}));
    // The selection list's columns 6 and 7 follow the new summary without being reopened.
    const int row = ListRowOf(kLongIssue);
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 6), "144");
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 7), "144");
}

TEST_P(DataTableTest, ARefusedStatementCommitsNothingAndASecondSaveWritesOnce) {
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        sink_.Expect(MsgKind::OkCancel, kDtRedateQuestion, kAnswerOk);
        // Moving the row to a new date asks kDtRedateQuestion, turns the row into an Add and
        // queues its old date for deletion.
        PickDate(window, 1, QDate(2024, 3, 1));
        ASSERT_EQ(window.Grid().TextMatrix(1, kDtColDate), "2024/03/01");
        EXPECT_EQ(window.Grid().TextMatrix(1, kDtColState), "Add");
        EXPECT_EQ(window.Rows().DeletedDates(), (std::vector<std::string>{"2024/02/09"}));
        // The engine refuses the INSERT of the new date.
        const bool server = GetParam() == TestEngine::Postgres;
        // Each engine gets its own trigger syntax; both raise only on the INSERT of 20240301, so
        // the queued DELETE reaches the engine first.
        if (server) {
            Run("CREATE OR REPLACE FUNCTION refused_day() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$");
            Run("CREATE TRIGGER refused_day BEFORE INSERT ON TBL日次 FOR EACH ROW WHEN "
                "(NEW.日付 = 20240301) EXECUTE FUNCTION refused_day()");
        } else {
            Run("CREATE TRIGGER refused_day BEFORE INSERT ON TBL日次 WHEN NEW.日付 = 20240301 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        // Three boxes in order: the change question, the engine's own warning with any text, then
        // the program's update-failed message.
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
            .Expect(MsgKind::Warn)
            .Expect(MsgKind::Warn, kUpdateFailedMessage);
        window.CMD_OK_Click();
        EXPECT_TRUE(window.isVisible());
        // The old row is still there and the count is unchanged, so the DELETE of 2024/02/09 was
        // rolled back together with the refused INSERT.
        EXPECT_EQ(StoredCount(kLongIssue), 40) << "nothing of the save was kept";
        EXPECT_FALSE(StoredRow(kLongIssue, 20240209).empty());
        // The summary keeps the fixture's stored 20240208, so the summary write was undone too.
        EXPECT_EQ(StoredSummary(kLongIssue)[0], FieldValue{20240208.0});
        // The pending deletion and the Add state survive the failure, so the next save replays the
        // same change.
        EXPECT_EQ(window.Rows().DeletedDates(), (std::vector<std::string>{"2024/02/09"}));
        EXPECT_EQ(window.Grid().TextMatrix(1, kDtColState), "Add");

        // PostgreSQL's DROP TRIGGER needs the table name; SQLite's takes none.
        Run(server ? "DROP TRIGGER refused_day ON TBL日次" : "DROP TRIGGER refused_day");
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    // Still 40 rows, one deleted and one added; the new date carries the old row's values, volume
    // 1039 included.
    EXPECT_EQ(StoredCount(kLongIssue), 40);
    EXPECT_TRUE(StoredRow(kLongIssue, 20240209).empty());
    EXPECT_EQ(StoredRow(kLongIssue, 20240301),
              (std::vector<FieldValue>{139.4, std::monostate{}, 129.0, 144.0, 1039.0}));
    // The summary's date now follows the newest stored row.
    EXPECT_EQ(StoredSummary(kLongIssue)[0], FieldValue{20240301.0});
}

TEST_P(DataTableTest, DeletingEveryRowWritesTheEmptySummary) {
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        // Deleting the only row leaves just the header row and disables the grid.
        window.DeleteRows(1, 1);
        EXPECT_EQ(window.Grid().Rows(), 1);
        EXPECT_FALSE(window.Grid().isEnabled());
        // A deletion alone asks kDtDeletedQuestion rather than the change question.
        sink_.Expect(MsgKind::OkCancel, kDtDeletedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(StoredCount(kOneRowIssue), 0);
    // With no rows, the summary's date and change are Null while its price and volume are written
    // as 0.
    EXPECT_EQ(StoredSummary(kOneRowIssue),
              (std::vector<FieldValue>{std::monostate{}, 0.0, std::monostate{}, 0.0}));
}

TEST_P(DataTableTest, OneRowGivesNoChange) {
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        // A close of 530 above the stored high lifts the high to 530, shown before the save.
        TypeValue(window, 1, kDtColClose, "530");
        EXPECT_EQ(window.Grid().TextMatrix(1, kDtColHigh), "530");
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(StoredRow(kOneRowIssue, 20240105),
              (std::vector<FieldValue>{500.0, 530.0, 480.0, 530.0, 100.0}));
    // With no earlier row there is nothing to compare against, so 前日比 is stored as Null.
    EXPECT_EQ(StoredSummary(kOneRowIssue),
              (std::vector<FieldValue>{20240105.0, 530.0, std::monostate{}, 100.0}));
}

TEST_P(DataTableTest, AMarkedRowWithoutACloseStopsTheSaveAtItsEditor) {
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        // Row 2's close is stored as Null and shown as 0; typing an open marks the row, so the
        // save checks it.
        EXPECT_EQ(window.Grid().TextMatrix(2, kDtColClose), "0");  // a Null shows 0
        TypeValue(window, 2, kDtColOpen, "120");
        // Only the warning is queued: the save stops before the question.
        sink_.Expect(MsgKind::Warn, kDtAboveZero);
        window.CMD_OK_Click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.KeepTableOpen, -1);
        EXPECT_TRUE(TextEditor(window)->isVisible());
        // The editor is placed on the marked row; it lands on the volume column, which is also 0.
        EXPECT_EQ(window.TableEditRow, 2);
        EXPECT_EQ(window.TableEditCol, kDtColVolume) << "the volume is 0 as well";
    });
    EXPECT_TRUE(sink_.AllShown());
    // Nothing was written: the row's stored open is still 138.
    EXPECT_EQ(StoredRow(kLongIssue, 20240208)[0], FieldValue{138.0});
}

TEST_P(DataTableTest, NothingChangedClosesWithoutAQuestion) {
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        // No box is queued, so any question shown here would leave sink_ with an unexpected box.
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    // The summary keeps the fixture's stale 20240208, which shows that nothing was rewritten.
    EXPECT_EQ(StoredSummary(kLongIssue)[0], FieldValue{20240208.0});
}

// The summary is compared with what is stored: a second save in the same session, back to
// the value the list's snapshot still holds, is written too.
TEST_P(DataTableTest, EverySaveLeavesTheSummaryOfTheStoredRows) {
    // The fixture's stored close is 510, so the second pass saves back the value the list's
    // snapshot still holds.
    for (const char* close : {"530", "510"}) {
        WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
            TypeValue(window, 1, kDtColClose, close);
            TypeValue(window, 1, kDtColVolume, close);
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        // Close and volume were typed from the same text, so the summary's price and volume both
        // equal it.
        const double value = std::stod(close);
        EXPECT_EQ(StoredSummary(kOneRowIssue),
                  (std::vector<FieldValue>{20240105.0, value, std::monostate{}, value}));
        EXPECT_EQ(SelectionWindow().Grid().TextMatrix(ListRowOf(kOneRowIssue), 6), close);
    }
    // An issue without rows: its Null 最終日 is replaced once a row is added.
    WithIssueTable(kEmptyIssue, [&](FRM_データ表& window) {
        // The added row takes today's date, and a volume of 1 without being typed, as the summary
        // checks below show.
        window.CMD_Add_Click();
        ASSERT_EQ(window.Rows().Count(), 1);
        TypeValue(window, 1, kDtColClose, "300");
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    const std::vector<FieldValue> summary = StoredSummary(kEmptyIssue);
    EXPECT_EQ(summary.at(0), FieldValue{double(DateNumber(QDate::currentDate()))});
    EXPECT_EQ(summary.at(1), FieldValue{300.0});
    EXPECT_EQ(summary.at(3), FieldValue{1.0});
}

// A save that throws half-way fails as a refused statement does: rolled back, said so, the
// window open with its rows as they were, and the next save works.
TEST_P(DataTableTest, ASaveThatThrowsRollsBackAndTheWindowStaysOpen) {
    // An extra row gives the save two statements: the close update and the deletion of 2024/01/04.
    InsertDaily(kOneRowIssue, 20240104, {1.0, 1.0, 1.0, 1.0, 1.0});
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        ASSERT_EQ(window.Rows().Count(), 2);
        TypeValue(window, 1, kDtColClose, "515");
        window.DeleteRows(2, 2);
        // The second statement of the save throws, after the first has been written.
        const StatementCheck before = Database().BeforeStatement;
        int statements = 0;
        Database().BeforeStatement = [&] {
            if (++statements == 2) throw std::runtime_error("thrown inside the save");
            // Statements other than the second fall through to the previous check, or pass when
            // there is none.
            return !before || before();
        };
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
            .Expect(MsgKind::Warn, kUpdateFailedMessage);
        window.CMD_OK_Click();
        // The hook is restored before the checks, so the later statements are not counted.
        Database().BeforeStatement = before;
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.Grid().TextMatrix(1, kDtColState), "Change");
        EXPECT_EQ(window.Rows().DeletedDates(), (std::vector<std::string>{"2024/01/04"}));
        EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
        EXPECT_EQ(IntegrityCheck(Database().DailyConnection), "ok");
        // The close is still the stored 510 and both rows remain, so the first statement's write
        // was rolled back.
        EXPECT_EQ(StoredRow(kOneRowIssue, 20240105).at(3), FieldValue{510.0});
        EXPECT_EQ(StoredCount(kOneRowIssue), 2);

        // Another write of the session stays, and the same window's next save works.
        Run("UPDATE TBL銘柄属性 SET メモ = 'kept' WHERE 銘柄ID = ?", {std::string(kOneRowIssue)});
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
    EXPECT_EQ(StoredRow(kOneRowIssue, 20240105).at(3), FieldValue{515.0});
    EXPECT_EQ(StoredCount(kOneRowIssue), 1);
    EXPECT_EQ(FieldText(Daily("SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?",
                              {std::string(kOneRowIssue)})
                            ->Row(0)
                            .at(0)),
              "kept");
}

// Rows the grid cannot hold faithfully: shown as stored, never edited, and deleted by their
// own stored date, never another row's.
TEST_P(DataTableTest, OddStoredRowsAreShownAsStoredAndDeletedByTheirOwnDate) {
    const bool postgres = GetParam() == TestEngine::Postgres;
    // Dates of 0 and a negative number, which the grid cannot show as a calendar date.
    InsertDaily(kOneRowIssue, 0, {2.0, 2.0, 2.0, 2.0, 2.0});
    InsertDaily(kOneRowIssue, -20240105, {3.0, 3.0, 3.0, 3.0, 3.0});
    // PostgreSQL gets a NaN close; SQLite gets a text date and an eleven-digit date in the same
    // numeric column.
    if (postgres)
        Run("INSERT INTO TBL日次 (銘柄ID,日付,始値,高値,安値,終値,出来高) VALUES "
            "(?, 20240104, 1, 1, 1, 'NaN', 1)",
            {std::string(kOneRowIssue)});
    else
        Run("INSERT INTO TBL日次 (銘柄ID,日付,始値,高値,安値,終値,出来高) VALUES "
            "(?, 'abc', 1, 1, 1, 1, 1), (?, 99999999999, 1, 1, 1, 1, 1)",
            {std::string(kOneRowIssue), std::string(kOneRowIssue)});
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        const FlexGrid& grid = window.Grid();
        std::vector<std::string> dates;
        for (int row = 1; row < grid.Rows(); ++row)
            dates.push_back(grid.TextMatrix(row, kDtColDate));
        // The expected order matches the order the grid lists them in: SQLite has five rows here
        // and PostgreSQL four.
        const std::vector<std::string> expected =
            postgres
                ? std::vector<std::string>{"2024/01/05", "2024/01/04", "0", "-20240105"}
                : std::vector<std::string>{"abc", "99999999999", "2024/01/05", "0", "-20240105"};
        ASSERT_EQ(dates, expected);
        // The first odd row differs by engine: the NaN row on PostgreSQL, the 'abc' row on SQLite.
        const int odd = postgres ? 2 : 1;
        if (postgres) EXPECT_EQ(grid.TextMatrix(odd, kDtColClose), "NaN");
        // The odd row opens no editor.
        window.Grid().SetRow(odd);
        window.Grid().SetCol(kDtColClose);
        // A double-click on the odd row's close opens no editor.
        window.FGR_日次_DblClick();
        EXPECT_FALSE(TextEditor(window)->isVisible());
        window.DeleteRows(odd, odd);
        // After the first deletion the last row is the -20240105 one.
        const int negative = window.Rows().Count();
        window.DeleteRows(negative, negative);
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
    EXPECT_EQ(IntegrityCheck(Database().DailyConnection), "ok");
    // Two of the rows were deleted: four less two on PostgreSQL, five less two on SQLite.
    EXPECT_EQ(StoredCount(kOneRowIssue), postgres ? 2 : 3);
    // Deleting by the shown text could have hit another row; the date-0 row surviving shows the
    // stored date was used.
    EXPECT_EQ(StoredRow(kOneRowIssue, 0).at(3), FieldValue{2.0}) << "the date-0 row stays";
    EXPECT_TRUE(StoredRow(kOneRowIssue, -20240105).empty());
    EXPECT_EQ(StoredSummary(kOneRowIssue)[0], FieldValue{20240105.0});
}
