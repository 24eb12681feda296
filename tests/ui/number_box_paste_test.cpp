// ctest-labels: inputs edges
// Every way text reaches a number box goes through the box's typing filter: typed keys, the
// paste keys, a drop, an input method's commit and the middle button's paste of the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/flex_grid.h"
#include "support/virtual_display.h"
#include "ui/cell_editor_keys.h"
#include "ui/input_boxes.h"

namespace {

// A number box holding "5", shown in a window of its own, its cursor at the end: a digit box
// of a dialog, or the in-grid editor of an editing window.
struct NumberBox {
    using Binding = std::function<void(QWidget& window, QLineEdit* box)>;
    static void CellEditor(QWidget& window, QLineEdit* box) {
        new CellEditorKeys(
            &window, new FlexGrid(&window), box, new QDateEdit(&window), [] {}, [] {});
    }
    explicit NumberBox(bool cellEditor)
        : NumberBox(cellEditor ? Binding(CellEditor)
                               : Binding([](QWidget&, QLineEdit* box) { BindDigitBox(box); })) {}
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

using Way = std::function<void(QLineEdit*, const QString&)>;

void TypeKeys(QLineEdit* box, const QString& text) {
    QTest::keyClicks(box, text);
}
Way PasteKey(Qt::Key key, Qt::KeyboardModifier modifier) {
    return [key, modifier](QLineEdit* box, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, key, modifier);
    };
}
void Drop(QLineEdit* box, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPointF at(box->width() - 4, box->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}
void Commit(QLineEdit* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}
void MiddleButton(QLineEdit* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    QTest::mouseClick(box, Qt::MiddleButton, {}, QPoint(box->width() - 4, box->height() / 2));
}

// "x9" never reaches either box whole; "12" arrives after the "5", so each way is live.
void CheckWay(const char* name, const Way& way, const char* typedX9) {
    for (const bool cellEditor : {false, true}) {
        for (const auto& [text, expected] : {std::pair{"x9", typedX9}, std::pair{"12", "512"}}) {
            NumberBox number(cellEditor);
            way(number.box, QString::fromLatin1(text));
            EXPECT_EQ(number.Text(), expected)
                << name << " " << text << (cellEditor ? " in the cell editor" : "");
        }
    }
}

}  // namespace

TEST(NumberBoxPaste, EveryWayTextArrivesPassesTheFilter) {
    CheckWay("typing", TypeKeys, "59");
    CheckWay("Ctrl+V", PasteKey(Qt::Key_V, Qt::ControlModifier), "5");
    CheckWay("Shift+Insert", PasteKey(Qt::Key_Insert, Qt::ShiftModifier), "5");
    CheckWay("drop", Drop, "5");
    CheckWay("input method", Commit, "5");
}

TEST(NumberBoxPaste, TheMiddleButtonsPasteOfTheSelectionPassesTheFilter) {
    if (RanOnVirtualDisplay()) return;
    CheckWay("middle button", MiddleButton, "5");
}

// Text longer than the box takes is refused whole, however it comes and into whichever kind of
// box: the box would keep only the digits that fit, a number nobody gave. Text that fits goes
// in, over the selection too.
TEST(NumberBoxPaste, TextTheBoxCannotTakeWholeIsRefusedWhole) {
    const struct {
        const char* name;
        NumberBox::Binding bind;
    } boxes[] = {
        {"digit box", [](QWidget&, QLineEdit* box) { BindDigitBox(box); }},
        {"whole-number box", [](QWidget&, QLineEdit* box) { BindIntegerBox(box); }},
        {"signed whole-number box", [](QWidget&, QLineEdit* box) { BindCappedIntegerBox(box); }},
        {"1 to 100 box", [](QWidget&, QLineEdit* box) { BindPercentBox(box); }},
        {"cell editor", NumberBox::CellEditor},
    };
    struct NamedWay {
        const char* name;
        Way way;
        bool overSelection;  // replaces the selected text
    };
    std::vector<NamedWay> ways = {
        {"Ctrl+V", PasteKey(Qt::Key_V, Qt::ControlModifier), true},
        {"Shift+Insert", PasteKey(Qt::Key_Insert, Qt::ShiftModifier), true},
        {"drop", Drop, false},
        {"input method", Commit, true}};
    if (!RanOnVirtualDisplay()) ways.push_back({"middle button", MiddleButton, false});
    for (const auto& kind : boxes) {
        for (const NamedWay& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            {
                NumberBox number(kind.bind, 4);
                way.way(number.box, QStringLiteral("1234"));
                EXPECT_EQ(number.Text(), "5") << "one digit too many";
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
