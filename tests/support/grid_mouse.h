#pragma once
// The mouse and the access keys on an editing window, as a user gives them: presses on a
// grid's cells, its row header and its column titles, clicks on a window's controls, and a
// button's Alt key.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "platform/flex_grid.h"

// A cell in the grid's viewport; rows are counted as TextMatrix counts them (row 1 is the
// first data row), and column 0 is the row header.
inline QRect GridCellRect(FlexGrid& grid, int row, int col) {
    return grid.visualRect(grid.model()->index(row - 1, col));
}

inline QPoint GridCellCentre(FlexGrid& grid, int row, int col) {
    return GridCellRect(grid, row, col).center();
}

// A press on a window that is not the active one makes it active first, as the desktop does:
// only in the active window does a press move the focus. A window shown just now becomes
// active only once its events have run, which a loaded machine can hold back.
inline void ActivateWindowOf(QWidget* widget) {
    QWidget* window = widget->window();
    if (QApplication::activeWindow() == window) return;
    window->activateWindow();
    QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 10000);
}

inline void ClickGridCell(FlexGrid& grid, int row, int col) {
    ActivateWindowOf(&grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, GridCellCentre(grid, row, col));
}

// The press and release of the first click come before the double-click itself.
inline void DoubleClickGridCell(FlexGrid& grid, int row, int col) {
    ActivateWindowOf(&grid);
    const QPoint at = GridCellCentre(grid, row, col);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
}

inline void ClickGridTitle(FlexGrid& grid, int col) {
    ActivateWindowOf(&grid);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(GridCellCentre(grid, 1, col).x(), 5));
}

// A click near the left end of a control, halfway down: on a check box, on its box.
inline void ClickControl(QWidget* control) {
    ActivateWindowOf(control);
    QTest::mouseClick(control, Qt::LeftButton, {},
                      QPoint(std::min(8, control->width() / 2), control->height() / 2));
}

// Alt and the button's access key, pressed where the focus is. An access key works only in
// the active window, so the button's window is made active first. The button shows itself
// pressed for a moment and then clicks: the wait ends with the click.
inline void PressAccessKey(QAbstractButton* button, Qt::Key key) {
    ActivateWindowOf(button);
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != button->window()) focus = button->window();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(focus, key, Qt::AltModifier);
    if (clicked.isEmpty()) clicked.wait(10000);
}
