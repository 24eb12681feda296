// ctest-labels: maintenance issueattr edges
// The number boxes of the issue attribute window and of the watch-number dialog against a
// text that comes other than by typing, by every way a user brings one, on SQLite: what a box
// cannot take is refused whole and told once with the box's own message.
#include <QPushButton>

#include "issue_edit_window_fixture.h"
#include "maintenance/issue_edit_window.h"
#include "maintenance/watch_number_dialog.h"
#include "maintenance/watch_numbers.h"
#include "support/paste_ways.h"
#include "support/virtual_display.h"
#include "views/main_frame.h"

namespace {

// Texts a digit box of `length` characters holding "1" cannot take.
std::vector<QString> Unfit(int length) {
    return {QString(length, QLatin1Char('2')), QStringLiteral("x"), QStringLiteral("-1"),
            QStringLiteral("2\n"), QStringLiteral("1.5")};
}

}  // namespace

// The code box says "証券ｺｰﾄﾞを正しく入力してください。" and takes a code pasted in full-width
// digits, which its check makes narrow; the watch number says "注目指定番号が不正です。", in the
// window and in the dialog alike.
TEST_P(IssueAttributes, EveryNumberBoxRefusesAPasteItCannotTakeWithItsMessage) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    ASSERT_NE(Open(5, 5), nullptr);
    Get<QCheckBox>("CHK_注目")->click();
    const QString one = QStringLiteral("1");
    ScriptedSink sink;
    QLineEdit* code = Get<QLineEdit>("TXT_コード");
    for (const QString& unfit : Unfit(4))
        ExpectEveryWayRefuses(code, one, unfit, kBadCodeInputMessage, sink);
    ExpectEveryWayTakes(code, one, QStringLiteral("301"), sink);
    ExpectEveryWayTakes(code, one, QStringLiteral("３０１"), sink);
    QLineEdit* watch = Get<QLineEdit>("TXT_注目");
    for (const QString& unfit : Unfit(3))
        ExpectEveryWayRefuses(watch, one, unfit, kInvalidChuumokuMessage, sink);
    ExpectEveryWayTakes(watch, one, QStringLiteral("00"), sink);
    // The full-width code is the code the window shows once the box is left.
    code->setText(QStringLiteral("１３０１"));
    Leave("TXT_コード");
    EXPECT_EQ(TextOf("TXT_コード"), "1301");
    Press("CMD_cancel");

    SelectRows(5, 5);
    MainFrame().ToolbarButton(15)->trigger();
    auto* dialog = static_cast<FRM_注目*>(IssueJobs().ChuumokuDialog.data());
    ASSERT_NE(dialog, nullptr);
    for (const QString& unfit : Unfit(3))
        ExpectEveryWayRefuses(dialog->NumberBox(), one, unfit, kInvalidChuumokuMessage, sink);
    ExpectEveryWayTakes(dialog->NumberBox(), one, QStringLiteral("00"), sink);
    dialog->findChild<QPushButton*>(QStringLiteral("CMD_cancel"))->click();
}

INSTANTIATE_TEST_SUITE_P(Sqlite, IssueAttributes, testing::Values(TestEngine::Sqlite));
