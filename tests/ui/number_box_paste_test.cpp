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

#include "platform/flex_grid.h"
#include "support/virtual_display.h"
#include "ui/cell_editor_keys.h"
#include "ui/input_boxes.h"

namespace {

// A number box holding "5", shown in a window of its own, its cursor at the end: a digit box
// of a dialog, or the in-grid editor of an editing window.
struct NumberBox {
    explicit NumberBox(bool cellEditor) {
        box = new QLineEdit(QStringLiteral("5"), &window);
        box->resize(200, 30);
        if (cellEditor) {
            new CellEditorKeys(
                &window, new FlexGrid(&window), box, new QDateEdit(&window), [] {}, [] {});
        } else {
            BindDigitBox(box);
        }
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
