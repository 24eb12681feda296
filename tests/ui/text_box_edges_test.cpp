// ctest-labels: inputs edges
// The one rule of the boxes of free text (names, memos, the sign-in), by every way a text comes
// other than by typing: what the box keeps is what it draws. A control character comes in as
// the blank the box draws for it; a NUL, and a text the box cannot hold whole, are refused
// whole and told once; a box that cuts a long text cuts it at a whole character.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "foundation/text_utils.h"
#include "support/paste_ways.h"
#include "support/scripted_sink.h"
#include "support/virtual_display.h"
#include "ui/input_boxes.h"

namespace {

// Qt's length of a box that the window gives none.
constexpr int kBoxMax = 32767;

// A box of free text, shown in a window of its own.
struct TextBox {
    explicit TextBox(TextOverflow overflow, int maxLength = kBoxMax) {
        box = new QLineEdit(&window);
        box->setMaxLength(maxLength);
        box->resize(300, 30);
        BindTextBox(box, overflow);
        window.resize(320, 50);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QLineEdit* box = nullptr;
};

QString Repeated(int count, char c = 'a') {
    return QString(count, QLatin1Char(c));
}

const QString kPair = QStringLiteral("😀");

// A character typed as a key event brings it, a pair of halves as one key.
void TypeText(QLineEdit* box, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
}

TEST(TextBoxRule, AControlCharacterComesInAsTheBlankTheBoxDrawsForIt) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    const struct {
        const char* name;
        QString pasted;
        QString kept;
    } cases[] = {
        {"LF", QStringLiteral("a\nb"), QStringLiteral("a b")},
        {"CR LF", QStringLiteral("a\r\nb"), QStringLiteral("a  b")},
        {"ESC and US", QStringLiteral("a\x1b\x1f"), QStringLiteral("a  ")},
        {"DEL and NEL, drawn with the font, kept", QStringLiteral("a\x7f\u0085b"),
         QStringLiteral("a\x7f\u0085b")},
        {"line and paragraph separators", QStringLiteral("\u2028a\u2029"), QStringLiteral(" a ")},
        {"object replacement", QStringLiteral("a\uFFFC"), QStringLiteral("a ")},
        {"TAB, kept", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"Japanese, kept", QStringLiteral("銘柄ﾒﾓ😀"), QStringLiteral("銘柄ﾒﾓ😀")},
    };
    ScriptedSink sink;
    for (const TextOverflow overflow : {TextOverflow::Refuse, TextOverflow::Cut}) {
        TextBox text(overflow, 100);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ExpectEveryWayKeeps(text.box, QStringLiteral("x"), c.pasted, c.kept, sink);
            EXPECT_EQ(text.box->text(), text.box->displayText()) << "kept as drawn";
        }
    }
    EXPECT_TRUE(sink.Shown().empty());
}

TEST(TextBoxRule, ANulIsRefusedWholeAndToldOnce) {
    RanOnVirtualDisplay();
    ScriptedSink sink;
    for (const TextOverflow overflow : {TextOverflow::Refuse, TextOverflow::Cut}) {
        TextBox text(overflow, 100);
        for (const QString& pasted :
             {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QString(QChar(u'\0'))})
            ExpectEveryWayRefuses(text.box, QStringLiteral("memo"), pasted, kNulCharacterMessage,
                                  sink);
    }
}

// 32,766 "a" and a pair of halves, the paste once kept cut between the halves.
TEST(TextBoxRule, ATextTheBoxCannotHoldWholeIsRefusedWholeAndToldOnce) {
    RanOnVirtualDisplay();
    ScriptedSink sink;
    TextBox text(TextOverflow::Refuse);
    ExpectEveryWayRefuses(text.box, QString(), Repeated(kBoxMax - 1) + kPair, kTextTooLongMessage,
                          sink);
    ExpectEveryWayRefuses(text.box, QStringLiteral("memo"), Repeated(kBoxMax - 4) + kPair,
                          kTextTooLongMessage, sink);
    ExpectEveryWayTakes(text.box, QStringLiteral("memo"), Repeated(kBoxMax - 6) + kPair, sink);
    // Over the selection, the selected text makes room.
    text.box->setText(QStringLiteral("memo"));
    text.box->selectAll();
    QGuiApplication::clipboard()->setText(Repeated(kBoxMax - 2) + kPair);
    QTest::keyClick(text.box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text.box->text(), Repeated(kBoxMax - 2) + kPair);
    EXPECT_TRUE(sink.AllShown());
}

// The sign-in boxes hold 100 characters and keep the first 100 of a longer text, as they
// always did; the cut never leaves half of a pair.
TEST(TextBoxRule, ABoxThatCutsCutsAtTheLastWholeCharacter) {
    RanOnVirtualDisplay();
    ScriptedSink sink;
    TextBox text(TextOverflow::Cut, 100);
    ExpectEveryWayKeeps(text.box, QString(), Repeated(120, 'x'), Repeated(100, 'x'), sink);
    ExpectEveryWayKeeps(text.box, QString(), Repeated(99) + kPair + QStringLiteral("b"),
                        Repeated(99), sink);
    ExpectEveryWayKeeps(text.box, QStringLiteral("id"), Repeated(96) + kPair, Repeated(96) + kPair,
                        sink);
    ExpectEveryWayKeeps(text.box, QStringLiteral("id"), QStringLiteral("a\n") + Repeated(120),
                        QStringLiteral("a ") + Repeated(96), sink);
    EXPECT_TRUE(sink.Shown().empty());
}

// A pair typed where only one unit is left is dropped, as a full box drops a character.
TEST(TextBoxRule, ATypedPairThatDoesNotFitWholeIsDropped) {
    ScriptedSink sink;
    for (const TextOverflow overflow : {TextOverflow::Refuse, TextOverflow::Cut}) {
        TextBox text(overflow, 10);
        text.box->setText(Repeated(9));
        text.box->setFocus();
        text.box->end(false);
        TypeText(text.box, kPair);
        EXPECT_EQ(text.box->text(), Repeated(9));
        text.box->backspace();
        TypeText(text.box, kPair);
        EXPECT_EQ(text.box->text(), Repeated(8) + kPair);
    }
    EXPECT_TRUE(sink.Shown().empty());
}

// A NUL that came into a box otherwise (a stored text the window shows) is named once by the
// check before a store, and selected.
TEST(TextBoxRule, TheCheckBeforeAStoreNamesANulOnceAndSelectsIt) {
    ScriptedSink sink;
    TextBox text(TextOverflow::Refuse);
    text.box->setText(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("😀c"));
    sink.Expect(MsgKind::Warn, kNulCharacterMessage);
    EXPECT_FALSE(CheckCp932Box(text.box));
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(text.box->selectionStart(), 2);
    EXPECT_EQ(text.box->selectedText(), QString(QChar(u'\0')));
    // A character the file cannot keep before it is named first.
    text.box->setText(QStringLiteral("a😀") + QChar(u'\0'));
    sink.Expect(MsgKind::Warn, "「😀」(U+1F600)はシフトJISで保存できない文字です。");
    EXPECT_FALSE(CheckCp932Box(text.box));
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(text.box->selectedText(), kPair);
}

TEST(TextBoxRule, AStoredTextIsReadAsTheBoxDrawsIt) {
    const struct {
        std::string stored;
        std::string kept;
    } cases[] = {
        {std::string("a\0b\n\r\x01\x1f\x7f", 8), "a b    \x7f"},
        {"a\tb", "a\tb"},
        {"\xC2\x85|\xC2\xA0|\xE2\x80\xA8\xE2\x80\xA9|\xEF\xBF\xBC", "\xC2\x85|\xC2\xA0|  | "},
        {"銘柄名😀", "銘柄名😀"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DrawnBoxText(c.stored), c.kept) << c.stored;
}

}  // namespace
