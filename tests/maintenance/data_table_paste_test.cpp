// ctest-labels: datatable edges
// The data table's cell editor against a text that comes other than by typing, by every way
// a user brings one, on SQLite: what it cannot take is refused whole and told.
#include "data_table_fixture.h"
#include "support/paste_ways.h"
#include "support/virtual_display.h"
#include "ui/input_boxes.h"

namespace {

QString Digits(int count) {
    return QString(count, QLatin1Char('1'));
}

}  // namespace

// A price past nine digits, a volume past eleven, a letter, a point or a line break is refused
// whole and told once with the editor's message; what fits goes in. Pasted over the number
// the editor opened with, the refusal keeps it, and Enter and OK store it as it was.
TEST_P(DataTableTest, ARefusedPasteIntoTheCellEditorIsTold) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    const struct {
        int col;
        int length;
    } columns[] = {{kDtColClose, 9}, {kDtColVolume, 11}};
    WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
        for (const auto& c : columns) {
            SCOPED_TRACE(c.col);
            window.Grid().SetRow(1);
            window.Grid().SetCol(c.col);
            window.FGR_日次_DblClick();
            QLineEdit* editor = TextEditor(window);
            ASSERT_TRUE(editor->isVisible());
            const QString shown = editor->text();
            const int room = c.length - static_cast<int>(shown.size());
            for (const QString& unfit : {Digits(room + 1), QStringLiteral("x"),
                                         QStringLiteral("1.5"), QStringLiteral("2\n")})
                ExpectEveryWayRefuses(editor, shown, unfit, kNotNumericMessage, sink_);
            ExpectEveryWayTakes(editor, shown, Digits(room), sink_);
            EXPECT_TRUE(editor->isVisible());

            editor->setText(shown);
            editor->selectAll();
            sink_.Expect(MsgKind::Warn, kNotNumericMessage);
            PasteKey(Qt::Key_V, Qt::ControlModifier)(editor, Digits(c.length + 1));
            EXPECT_EQ(editor->selectedText(), shown);
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_FALSE(editor->isVisible());
        }
        // An entered volume marks its row even where it equals the stored one.
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(StoredRow(kOneRowIssue, 20240105),
              (std::vector<FieldValue>{500.0, 520.0, 480.0, 510.0, 100.0}));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, DataTableTest, testing::Values(TestEngine::Sqlite));
