// ctest-labels: inputs edges
// Every way text reaches a number box goes through the box's typing filter: typed keys, the
// paste keys, a drop, an input method's commit and the middle button's paste of the selection.
// A text the box cannot take whole is refused whole and told with the box's own message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/flex_grid.h"
#include "support/paste_ways.h"
#include "support/scripted_sink.h"
#include "support/virtual_display.h"
#include "ui/cell_editor_keys.h"
#include "ui/input_boxes.h"

namespace {

// What the digit boxes of these tests say of a text they cannot take: the watch-number boxes'
// message.
constexpr const char* kDigitRefusal = "注目指定番号が不正です。";
constexpr const char* kCodeRefusal = "証券ｺｰﾄﾞを正しく入力してください。";

// A number box holding "5", shown in a window of its own, its cursor at the end: a digit box
// of a dialog, or the in-grid editor of an editing window.
struct NumberBox {
    using Binding = std::function<void(QWidget& window, QLineEdit* box)>;
    static void CellEditor(QWidget& window, QLineEdit* box) {
        new CellEditorKeys(
            &window, new FlexGrid(&window), box, new QDateEdit(&window), [] {}, [] {});
    }
    static void DigitBox(QWidget&, QLineEdit* box) { BindDigitBox(box, kDigitRefusal); }
    explicit NumberBox(bool cellEditor) : NumberBox(Binding(cellEditor ? CellEditor : DigitBox)) {}
    explicit NumberBox(const Binding& bind, int maxLength = 32767) {
        box = new QLineEdit(QStringLiteral("5"), &window);
        box->setMaxLength(maxLength);
        box->resize(200, 30);
        bind(window, box);
        window.resize(220, 50);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->setFocus();
        box->end(false);
    }
    std::string Text() const { return box->text().toStdString(); }
    QWidget window;
    QLineEdit* box = nullptr;
};

// "x9" never reaches either box whole, and is told when it does not come by typing; "12"
// arrives after the "5", so each way is live.
void CheckWay(const char* name, const PasteWay& way, bool typed) {
    for (const bool cellEditor : {false, true}) {
        for (const auto& [text, expected] :
             {std::pair{"x9", typed ? "59" : "5"}, std::pair{"12", "512"}}) {
            ScriptedSink sink;
            if (!typed && std::string(text) == "x9")
                sink.Expect(MsgKind::Warn, cellEditor ? kNotNumericMessage : kDigitRefusal);
            NumberBox number(cellEditor);
            way(number.box, QString::fromLatin1(text));
            EXPECT_EQ(number.Text(), expected)
                << name << " " << text << (cellEditor ? " in the cell editor" : "");
        }
    }
}

// Each kind of box with the message it refuses a text with.
struct BoxKind {
    const char* name;
    NumberBox::Binding bind;
    const char* refusal;
};

const BoxKind kKinds[] = {
    {"digit box", NumberBox::DigitBox, kDigitRefusal},
    {"code box", [](QWidget&, QLineEdit* box) { BindCodeBox(box, kCodeRefusal); }, kCodeRefusal},
    {"whole-number box", [](QWidget&, QLineEdit* box) { BindIntegerBox(box); }, kNotNumericMessage},
    {"signed whole-number box", [](QWidget&, QLineEdit* box) { BindCappedIntegerBox(box); },
     kNotNumericMessage},
    {"1 to 100 box", [](QWidget&, QLineEdit* box) { BindPercentBox(box); }, kNotNumericMessage},
    {"decimal box",
     [](QWidget& window, QLineEdit* box) { BindDecimalPair(box, new QLineEdit(&window)); },
     kNotNumericMessage},
    {"cell editor", NumberBox::CellEditor, kNotNumericMessage},
};

// Answers every real message box shown while it lives, counting them: a box that was not
// expected is answered all the same, so that the test fails instead of waiting for ever.
struct MessageBoxAnswers {
    MessageBoxAnswers() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            ++count;
            text = box->text();
            box->accept();
        });
        timer.start(20);
    }
    QTimer timer;
    int count = 0;
    QString text;
};

// Each kind of box told through the real message box: once, the box's text kept and selected
// for the digits typed next; a cell editor stays open though the box takes the focus.
void CheckToldByTheMessageBox(const NamedPasteWay& way) {
    MessageSink* scripted = SetMessageSink(nullptr);
    for (const BoxKind& kind : kKinds) {
        SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
        int commits = 0;
        NumberBox number([&](QWidget& window, QLineEdit* box) {
            if (std::string(kind.name) != "cell editor") return kind.bind(window, box);
            new CellEditorKeys(
                &window, new FlexGrid(&window), box, new QDateEdit(&window),
                [&commits] { ++commits; }, [] {});
        });
        // A virtual display without a window manager may not make it active; the offscreen
        // platform does, and there the message box takes the focus from the box.
        QApplication::setActiveWindow(&number.window);
        QTest::qWaitForWindowActive(&number.window, 1000);
        number.box->setFocus();
        number.box->end(false);
        MessageBoxAnswers answers;
        way.way(number.box, QStringLiteral("1x"));
        EXPECT_EQ(answers.count, 1);
        EXPECT_EQ(answers.text.toStdString(), kind.refusal);
        EXPECT_EQ(number.Text(), "5");
        EXPECT_EQ(number.box->selectedText(), QStringLiteral("5"));
        EXPECT_TRUE(number.box->isVisible());
        EXPECT_EQ(commits, 0) << "the message box taking the focus commits nothing";
    }
    SetMessageSink(scripted);
}

}  // namespace

TEST(NumberBoxPaste, EveryWayTextArrivesPassesTheFilter) {
    CheckWay("typing", TypeKeys, true);
    CheckWay("Ctrl+V", PasteKey(Qt::Key_V, Qt::ControlModifier), false);
    CheckWay("Shift+Insert", PasteKey(Qt::Key_Insert, Qt::ShiftModifier), false);
    CheckWay("drop", DropText, false);
    CheckWay("input method", InputMethodCommit, false);
}

TEST(NumberBoxPaste, TheMiddleButtonsPasteOfTheSelectionPassesTheFilter) {
    if (RanOnVirtualDisplay()) return;
    CheckWay("middle button", MiddleButtonPaste, false);
}

// Text longer than the box takes is refused whole, however it comes and into whichever kind of
// box: the box would keep only the digits that fit, a number nobody gave. Text that fits goes
// in, over the selection too.
TEST(NumberBoxPaste, TextTheBoxCannotTakeWholeIsRefusedWhole) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    for (const BoxKind& kind : kKinds) {
        for (const NamedPasteWay& way : PasteWays()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            {
                ScriptedSink sink;
                sink.Expect(MsgKind::Warn, kind.refusal);
                NumberBox number(kind.bind, 4);
                way.way(number.box, QStringLiteral("1234"));
                EXPECT_EQ(number.Text(), "5") << "one digit too many";
                number.box->end(false);
                way.way(number.box, QStringLiteral("123"));
                EXPECT_EQ(number.Text(), "5123") << "as many as fit";
            }
            if (!way.overSelection) continue;
            NumberBox number(kind.bind, 4);
            number.box->selectAll();
            way.way(number.box, QStringLiteral("1234"));
            EXPECT_EQ(number.Text(), "1234") << "over the selection";
        }
    }
}

// A text the box cannot take, by any way but typing, is told with the box's own message, once
// for the whole text, and the box keeps its number selected for the digits typed next. A code
// box takes a code pasted in full-width digits, which its check makes narrow.
TEST(NumberBoxPaste, ARefusedTextIsToldOnceWithTheBoxsOwnMessage) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    for (const BoxKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        NumberBox number(kind.bind, 4);
        ScriptedSink sink;
        for (const char* unfit : {"1x", "x", "99999", "12\n", "1 2"})
            ExpectEveryWayRefuses(number.box, QStringLiteral("5"), QString::fromLatin1(unfit),
                                  kind.refusal, sink);
        ExpectEveryWayTakes(number.box, QStringLiteral("5"), QStringLiteral("12"), sink);
        const QString fullWidth = QStringLiteral("１２");
        if (std::string(kind.name) == "code box") {
            ExpectEveryWayTakes(number.box, QStringLiteral("1"), fullWidth, sink);
        } else {
            ExpectEveryWayRefuses(number.box, QStringLiteral("1"), fullWidth, kind.refusal, sink);
        }
    }
}

TEST(NumberBoxPaste, ARefusedTextIsToldOnceByTheMessageBox) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    for (const NamedPasteWay& way : PasteWays()) CheckToldByTheMessageBox(way);
}
