#pragma once
// One turn of the mouse wheel over a widget, at its centre, as the window system delivers it.
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// delta in wheel units: 120 is one notch away from the user, -120 one notch towards; a
// sideways turn (a tilted wheel, a touchpad) gives the same units across.
inline void TurnWheel(QWidget* over, int delta, bool sideways = false) {
    const QPointF at = QRectF(over->rect()).center();
    const QPoint turn = sideways ? QPoint(delta, 0) : QPoint(0, delta);
    QWheelEvent wheel(at, over->mapToGlobal(at), {}, turn, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
}
