#pragma once
// One turn of the mouse wheel over a widget, at its centre, as the window system delivers it.
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// delta in wheel units: 120 is one notch away from the user, -120 one notch towards.
inline void TurnWheel(QWidget* over, int delta) {
    const QPointF at = QRectF(over->rect()).center();
    QWheelEvent wheel(at, over->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
}
