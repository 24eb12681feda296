#pragma once
// What the user does while a cell editor of the data table is open: the value lands in the
// row and column the editor showed, or nowhere with one word. An action on the rows commits
// the editor first; a refused value holds the action and keeps the editor with its text.
// Run on SQLite and on PostgreSQL.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QToolButton>

#include "data_table_fixture.h"
#include "support/grid_mouse.h"
#include "ui/input_boxes.h"

namespace {

// The volume of 2024/02/07, the third row of kLongIssue, is edited in every case.
constexpr int kEditedRow = 3;
constexpr int kRowsOfLongIssue = 40;

// The dates of the rows whose volume shows `volume`.
std::vector<std::string> DatesShowing(FlexGrid& grid, const char* volume) {
    std::vector<std::string> dates;
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, kDtColVolume) == volume)
            dates.push_back(grid.TextMatrix(row, kDtColDate));
    return dates;
}

QAbstractButton* ButtonOf(FRM_データ表& window, const char* name) {
    return window.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// The editor opened by a double-click on the edited cell, with `text` typed over the number.
QLineEdit* TypeIntoEditedCell(FRM_データ表& window, const char* text) {
    DoubleClickGridCell(window.Grid(), kEditedRow, kDtColVolume);
    auto* editor = window.findChild<QLineEdit*>("TXT_Edit");
    if (!editor->isVisible()) return nullptr;
    QTest::keyClicks(editor, QString::fromLatin1(text));
    return editor;
}

// The period of the rows from 2024/02/08 on (the two newest), ticked with the mouse.
void TickPeriodFromFeb8(FRM_データ表& window) {
    ClickControl(window.findChild<QCheckBox*>("CHK_Period"));
    ClickControl(window.findChild<QCheckBox*>("CHK_開始"));
    window.findChild<QDateEdit*>("DPC_開始")->setDate(QDate(2024, 2, 8));
}

}  // namespace

// Each action is tried with an accepted 42 and with a refused 0. Accepted, the 42 lands on
// 2024/02/07 and the action goes ahead; refused, the refusal is told once, the action does
// not happen, and the 42 typed next lands on 2024/02/07.
TEST_P(DataTableTest, AnOpenEditorCommitsBeforeAnActionOnTheRows) {
    const struct {
        const char* name;
        std::function<void(FRM_データ表&)> prepare;  // before the editor opens
        std::function<void(FRM_データ表&)> act;
        const char* question;  // the action's own question, answered OK, when it goes ahead
        int rowsAfter;         // when it went ahead
    } actions[] = {
        {"追加 by its key",
         {},
         [](FRM_データ表& w) { PressAccessKey(ButtonOf(w, "CMD_Add"), Qt::Key_A); },
         nullptr,
         kRowsOfLongIssue + 1},
        {"追加 clicked",
         {},
         [](FRM_データ表& w) { ClickControl(ButtonOf(w, "CMD_Add")); },
         nullptr,
         kRowsOfLongIssue + 1},
        {"削除 by its key over a period", TickPeriodFromFeb8,
         [](FRM_データ表& w) { PressAccessKey(ButtonOf(w, "CMD_Del"), Qt::Key_D); },
         kDtDeleteQuestion, kRowsOfLongIssue - 2},
        {"削除 clicked after a press on row 2's header",
         {},
         [](FRM_データ表& w) {
             ClickGridCell(w.Grid(), 2, 0);
             ClickControl(ButtonOf(w, "CMD_Del"));
         },
         kDtDeleteQuestion,
         kRowsOfLongIssue - 1},
        {"a double-click on another cell",
         {},
         [](FRM_データ表& w) { DoubleClickGridCell(w.Grid(), 5, kDtColOpen); },
         nullptr,
         kRowsOfLongIssue},
        {"a press on a column title",
         {},
         [](FRM_データ表& w) { ClickGridTitle(w.Grid(), kDtColClose); },
         nullptr,
         kRowsOfLongIssue},
        {"a click on 追加日付を指定",
         {},
         [](FRM_データ表& w) { ClickControl(ButtonOf(w, "CHK_Add")); },
         nullptr,
         kRowsOfLongIssue},
    };
    for (const auto& action : actions) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(action.name) + (refused ? ", refused" : ", accepted"));
            ScriptedSink sink;
            WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
                if (action.prepare) action.prepare(window);
                QLineEdit* editor = TypeIntoEditedCell(window, refused ? "0" : "42");
                ASSERT_NE(editor, nullptr);
                if (refused) {
                    sink.Expect(MsgKind::Warn, kDtAboveZero);
                } else if (action.question) {
                    sink.Expect(MsgKind::OkCancel, action.question, kAnswerOk);
                }
                action.act(window);
                EXPECT_TRUE(sink.AllShown());
                if (refused) {
                    EXPECT_EQ(window.Rows().Count(), kRowsOfLongIssue) << "the action waits";
                    ASSERT_TRUE(editor->isVisible());
                    EXPECT_EQ(editor->text(), "0");
                    QTest::keyClicks(editor, "42");
                    QTest::keyClick(editor, Qt::Key_Return);
                } else {
                    EXPECT_EQ(window.Rows().Count(), action.rowsAfter);
                    if (editor->isVisible()) QTest::keyClick(editor, Qt::Key_Escape);
                }
                EXPECT_FALSE(editor->isVisible());
                EXPECT_EQ(DatesShowing(window.Grid(), "42"),
                          std::vector<std::string>{"2024/02/07"});
            });
        }
    }
}

// A date picked in the date editor is taken before 追加's key adds a row: moved to a new
// date with the question, or told as a duplicate.
TEST_P(DataTableTest, APickedDateIsTakenBeforeARowIsAdded) {
    const struct {
        QDate picked;
        MsgKind kind;
        const char* told;
        std::vector<std::string> newest;  // the dates of the rows 1 to 4 afterwards
    } cases[] = {
        {QDate(2024, 3, 1),
         MsgKind::OkCancel,
         kDtRedateQuestion,
         {"2024/03/02", "2024/03/01", "2024/02/09", "2024/02/08"}},
        {QDate(2024, 2, 8),
         MsgKind::Warn,
         kDtDuplicateDate,
         {"2024/02/10", "2024/02/09", "2024/02/08", "2024/02/07"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        ScriptedSink sink;
        WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
            DoubleClickGridCell(window.Grid(), kEditedRow, kDtColDate);
            QDateEdit* picker = DateEditor(window);
            ASSERT_TRUE(picker->isVisible());
            picker->setDate(c.picked);
            sink.Expect(c.kind, c.told, kAnswerOk);
            PressAccessKey(ButtonOf(window, "CMD_Add"), Qt::Key_A);
            EXPECT_TRUE(sink.AllShown());
            EXPECT_FALSE(picker->isVisible());
            ASSERT_EQ(window.Rows().Count(), kRowsOfLongIssue + 1);
            std::vector<std::string> newest;
            for (int row = 1; row <= 4; ++row)
                newest.push_back(window.Grid().TextMatrix(row, kDtColDate));
            EXPECT_EQ(newest, c.newest);
        });
    }
}

// OK and the spinner's next issue save: a refused value is told once and holds both, with
// the editor and its text; the 42 typed next is saved on 2024/02/07.
TEST_P(DataTableTest, ARefusedValueHoldsTheSaveAndTheNextIssue) {
    const struct {
        const char* name;
        std::function<void(FRM_データ表&)> act;
    } actions[] = {
        {"OK", [](FRM_データ表& w) { ClickControl(ButtonOf(w, "CMD_OK")); }},
        {"the next issue",
         [](FRM_データ表& w) {
             ClickControl(w.findChild<UpDownSpinner*>("UPD_Name")->UpButton());
         }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        Run("UPDATE TBL日次 SET 出来高 = 1037 WHERE 銘柄ID = ? AND 日付 = 20240207",
            {std::string(kLongIssue)});
        SelectIssues(kLongIssue, kOneRowIssue);
        ScriptedSink sink;
        WithTable([&](FRM_データ表& window) {
            ASSERT_EQ(Label(window, "LBL_選択数"), "2");
            QLineEdit* editor = TypeIntoEditedCell(window, "0");
            ASSERT_NE(editor, nullptr);
            sink.Expect(MsgKind::Warn, kDtAboveZero);
            action.act(window);
            EXPECT_TRUE(sink.AllShown());
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(Label(window, "LBL_位置"), "1");
            ASSERT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->text(), "0");

            QTest::keyClicks(editor, "42");
            sink.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            action.act(window);
            EXPECT_TRUE(sink.AllShown());
            EXPECT_FALSE(editor->isVisible());
        });
        EXPECT_EQ(StoredRow(kLongIssue, 20240207).at(4), FieldValue{42.0});
    }
}

// A refused value keeps its editor while a click elsewhere has moved the grid's current cell.
// A resize of the window then keeps the editor over the cell it edits, where the value will
// land, not over the cell the click left current.
TEST_P(DataTableTest, ARefusedEditorStaysOverItsCellThroughAResize) {
    ScriptedSink sink;
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        QLineEdit* editor = TypeIntoEditedCell(window, "0");
        ASSERT_NE(editor, nullptr);
        sink.Expect(MsgKind::Warn, kDtAboveZero);
        ClickGridCell(window.Grid(), 5, kDtColOpen);
        EXPECT_TRUE(sink.AllShown());
        ASSERT_TRUE(editor->isVisible());
        window.resize(window.width() + 40, window.height() - 40);
        QApplication::processEvents();
        const QRect cell = GridCellRect(window.Grid(), kEditedRow, kDtColVolume);
        EXPECT_EQ(editor->geometry(),
                  QRect(window.Grid().viewport()->mapTo(&window, cell.topLeft()), cell.size()));
        QTest::keyClicks(editor, "42");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(DatesShowing(window.Grid(), "42"), std::vector<std::string>{"2024/02/07"});
    });
}

// A paste longer than the cell editor takes is refused whole, as one with a letter is, and
// told: the editor keeps the cell's number, and Enter and OK store nothing of the paste. One that
// fits is taken, and pulls the other prices as a typed value does.
TEST_P(DataTableTest, APasteLongerThanTheCellEditorTakesIsRefusedWhole) {
    using Row = std::vector<FieldValue>;
    const Row stored = {500.0, 520.0, 480.0, 510.0, 100.0};
    const struct {
        const char* pasted;
        int col;
        bool taken;
        Row after;
    } cases[] = {
        {"99999999999", kDtColClose, false, stored},
        {"9999999999", kDtColClose, false, stored},
        {"999999999", kDtColClose, true, {500.0, 999999999.0, 480.0, 999999999.0, 100.0}},
        {"999999999999", kDtColVolume, false, stored},
        {"99999999999", kDtColVolume, true, {500.0, 520.0, 480.0, 510.0, 99999999999.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pasted) +
                     (c.col == kDtColClose ? " into 終値" : " into 出来高"));
        WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
            window.Grid().SetRow(1);
            window.Grid().SetCol(c.col);
            window.FGR_日次_DblClick();
            QLineEdit* editor = TextEditor(window);
            ASSERT_TRUE(editor->isVisible());
            const std::string shown = editor->text().toStdString();
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            if (!c.taken) sink_.Expect(MsgKind::Warn, kNotNumericMessage);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(editor->text().toStdString(), c.taken ? c.pasted : shown);
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_FALSE(editor->isVisible());
            // An entered volume marks its row even where it equals the stored one.
            if (c.taken || c.col == kDtColVolume)
                sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(StoredRow(kOneRowIssue, 20240105), c.after);
        Run("DELETE FROM TBL日次 WHERE 銘柄ID = ?", {std::string(kOneRowIssue)});
        InsertDaily(kOneRowIssue, 20240105, stored);
    }
}
