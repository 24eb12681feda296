/*
 * Drives a QLineEdit through each way of entering text other than typing, and checks what the box
 * ends with and how many messages the sink shows. PasteWays builds the list of ways. Each Expect
 * function runs every way in turn, resets the box with Prepare before each one so a way never sees
 * the previous one's leftovers, and compares the sink's shown count before and after.
 * ExpectEveryWayTakes and ExpectEveryWayKeepsWhatItDraws both end in ExpectEveryWayKeeps; the
 * first passes kept equal to pasted.
 */
#include "support/paste_ways.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "support/scripted_sink.h"
#include "ui/input_boxes.h"

namespace {

// Near the box's right edge: after its text, whichever side the text stands on.
QPoint AfterTheText(const QLineEdit* box) {
    // Four pixels in from the right edge, at half the height: a box 200 by 24 gives (196, 12).
    return {box->width() - 4, box->height() / 2};
}

// Focus lets key clicks and input method events reach the box, and end(false) puts the cursor
// after the text without selecting it, so a way that replaces a selection finds none.
void Prepare(QLineEdit* box, const QString& before) {
    box->setText(before);
    box->setFocus(Qt::OtherFocusReason);
    box->end(false);
}

}  // namespace

void TypeKeys(QLineEdit* box, const QString& text) {
    QTest::keyClicks(box, text);
}

PasteWay PasteKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Key and modifiers are captured by value, so one function serves both Ctrl+V and
    // Shift+Insert; the clipboard is set before the key so the box pastes exactly the given text.
    return [key, modifiers](QLineEdit* box, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, key, modifiers);
    };
}

void DropText(QLineEdit* box, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = AfterTheText(box);
    // As in a real drag, the enter event goes first and the drop follows at the same point after
    // the text.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

void InputMethodCommit(QLineEdit* box, const QString& text) {
    // A commit string with no preedit is inserted at the cursor.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

void MiddleButtonPaste(QLineEdit* box, const QString& text) {
    // This sets the selection clipboard, not the ordinary one, which is what a middle click
    // pastes.
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    QTest::mouseClick(box, Qt::MiddleButton, {}, AfterTheText(box));
}

std::vector<NamedPasteWay> PasteWays() {
    std::vector<NamedPasteWay> ways = {
        {"Ctrl+V", PasteKey(Qt::Key_V, Qt::ControlModifier), true},
        {"Shift+Insert", PasteKey(Qt::Key_Insert, Qt::ShiftModifier), true},
        {"drop", DropText, false},
        {"input method", InputMethodCommit, true},
    };
    // Without a selection clipboard the list has four ways, otherwise five.
    if (QGuiApplication::clipboard()->supportsSelection())
        ways.push_back({"middle button", MiddleButtonPaste, false});
    return ways;
}

void ExpectEveryWayRefuses(QLineEdit* box, const QString& before, const QString& pasted,
                           const char* refusal, ScriptedSink& sink) {
    for (const NamedPasteWay& way : PasteWays()) {
        SCOPED_TRACE(way.name);
        Prepare(box, before);
        // The count is taken per way, so each check is relative: one more message when a refusal
        // is expected, otherwise none.
        const size_t shown = sink.Shown().size();
        // The expectation is registered before the way runs so the warning it raises is matched.
        if (refusal) sink.Expect(MsgKind::Warn, refusal);
        way.way(box, pasted);
        EXPECT_TRUE(sink.AllShown()) << "'" << pasted.toStdString() << "' is told";
        EXPECT_EQ(sink.Shown().size(), shown + (refusal ? 1 : 0)) << "told once";
        EXPECT_EQ(box->text(), before) << "'" << pasted.toStdString() << "' is refused whole";
        if (refusal) EXPECT_EQ(box->selectedText(), before) << "selected for the next digits";
    }
}

void ExpectEveryWayTakes(QLineEdit* box, const QString& before, const QString& pasted,
                         ScriptedSink& sink) {
    ExpectEveryWayKeeps(box, before, pasted, pasted, sink);
}

void ExpectEveryWayKeepsWhatItDraws(QLineEdit* box, const QString& before, bool cuts,
                                    ScriptedSink& sink) {
    // The emoji is one character made of two UTF-16 code units.
    const QString pair = QStringLiteral("😀");
    const QString nul(QChar(u'\0'));
    // 120 "x" come in as 100. With 99 "a", the pair and "b", the 100th unit is the pair's first
    // half, so only the 99 "a" are kept.
    if (cuts) {
        ExpectEveryWayKeeps(box, QString(), QString(120, QLatin1Char('x')),
                            QString(100, QLatin1Char('x')), sink);
        ExpectEveryWayKeeps(box, QString(), QString(99, QLatin1Char('a')) + pair + "b",
                            QString(99, QLatin1Char('a')), sink);
    } else {
        // 32,766 units plus the two of the pair make 32,768, one past 32,767.
        ExpectEveryWayRefuses(box, before, QString(32766, QLatin1Char('a')) + pair,
                              kTextTooLongMessage, sink);
    }
    ExpectEveryWayRefuses(box, before, QStringLiteral("a") + nul + QStringLiteral("b"),
                          kNulCharacterMessage, sink);
    // Every line-end character becomes one blank: "\r\n" gives two and the last "\n" one.
    ExpectEveryWayKeeps(box, before, QStringLiteral("\r\n増配\n"), QStringLiteral("  増配 "), sink);
}

void ExpectEveryWayKeeps(QLineEdit* box, const QString& before, const QString& pasted,
                         const QString& kept, ScriptedSink& sink) {
    for (const NamedPasteWay& way : PasteWays()) {
        SCOPED_TRACE(way.name);
        Prepare(box, before);
        // Nothing may be told here, so only the count is compared and no expectation is
        // registered.
        const size_t shown = sink.Shown().size();
        way.way(box, pasted);
        EXPECT_EQ(box->text(), before + kept);
        EXPECT_EQ(sink.Shown().size(), shown) << "nothing is told";
    }
}
