// ctest-labels: printdialog edges
// The copies box typed as a user types: an emptied box shows 1 selected, so that the next
// digit replaces it, and a digit or a paste that would take the count past the largest
// one leaves the box as it was. OK prints the count the box shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "foundation/state.h"
#include "platform/printers.h"
#include "printing/print_dialog.h"
#include "support/paste_ways.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "views/state.h"

namespace {

// One stroke: a key with its modifiers, or, when text is given, those characters typed.
struct Stroke {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* text = nullptr;
};

Stroke Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {key, modifiers, nullptr};
}

Stroke Type(const char* text) {
    return {Qt::Key_unknown, Qt::NoModifier, text};
}

}  // namespace

TEST(PrintDialogCopies, TypedAsAUserTheBoxKeepsAWholeCountThatTheNextDigitReplaces) {
    TempAppFolder folder;
    QApplication::clipboard()->setText(QStringLiteral("40000"));
    struct Case {
        const char* what;
        int saved;
        std::vector<Stroke> strokes;  // after a click in the box
        const char* shown;
    };
    const Case cases[] = {
        {"End, Backspace, 3", 1, {Key(Qt::Key_End), Key(Qt::Key_Backspace), Type("3")}, "3"},
        {"select all, 05", 1, {Key(Qt::Key_A, Qt::ControlModifier), Type("05")}, "5"},
        {"Backspace twice, 7",
         12,
         {Key(Qt::Key_End), Key(Qt::Key_Backspace), Key(Qt::Key_Backspace), Key(Qt::Key_Backspace),
          Type("7")},
         "7"},
        {"Home, Delete, 8", 1, {Key(Qt::Key_Home), Key(Qt::Key_Delete), Type("8")}, "8"},
        {"40000 stops at 4000", 1, {Type("40000")}, "4000"},
        {"a digit past 32767", 1, {Type("32767"), Key(Qt::Key_End), Type("9")}, "32767"},
        {"a digit put in front", 3276, {Key(Qt::Key_Home), Type("9")}, "3276"},
        {"40000 pasted", 12, {Key(Qt::Key_End), Key(Qt::Key_V, Qt::ControlModifier)}, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSink sink;
        Views().ViewKind = 3;
        Settei().PrinterNames = {kPdfPrinterName};
        Settei().Record.PrintSettei.PrintCaller = "";
        Settei().Record.PrintSettei.TXT_Count = c.saved;
        auto dialog = std::make_unique<FRM_印刷>();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* count = dialog->findChild<QLineEdit*>(QStringLiteral("TXT_Count"));
        ASSERT_NE(count, nullptr);
        QTest::mouseClick(count, Qt::LeftButton);
        for (const Stroke& stroke : c.strokes) {
            if (stroke.text) {
                QTest::keyClicks(count, stroke.text);
            } else {
                QTest::keyClick(count, stroke.key, stroke.modifiers);
            }
        }
        EXPECT_EQ(count->text().toStdString(), c.shown);

        sink.Expect(MsgKind::OkCancel, kStartPrintSettingsQuestion, kAnswerOk);
        dialog->CMD_OK_Click();
        EXPECT_EQ(Settei().PrintJob.TXT_Count, count->text().toInt());
    }
}

// The copies box by every way a text comes other than by typing: what would leave more than
// digits or a count past the largest is refused whole, and a count that fits goes in. The box
// has no message of its own (typing a letter into it does nothing), so nothing is told.
TEST(PrintDialogCopies, APasteTheCopiesBoxCannotTakeIsRefusedWhole) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    TempAppFolder folder;
    Views().ViewKind = 3;
    Settei().PrinterNames = {kPdfPrinterName};
    Settei().Record.PrintSettei.PrintCaller = "";
    FRM_印刷 dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* count = dialog.findChild<QLineEdit*>(QStringLiteral("TXT_Count"));
    ASSERT_NE(count, nullptr);
    ScriptedSink sink;
    const QString twelve = QStringLiteral("12");
    for (const char* unfit : {"40000", "x", "-1", "1.5", "2\n"})
        ExpectEveryWayRefuses(count, twelve, QString::fromLatin1(unfit), nullptr, sink);
    ExpectEveryWayTakes(count, twelve, QStringLiteral("3"), sink);
}
