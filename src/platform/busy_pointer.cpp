#include "platform/busy_pointer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

void SetHourglass() {
    // The screen pointer is one value, not a stack: setting it twice and resetting once
    // leaves the default.
    if (QApplication::overrideCursor()) {
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The pointer shows at once; a click or key queued meanwhile waits for the routine that
    // set it, which would otherwise run first and then be overridden by the routine.
    LetPaintsRun();
}

void ResetPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    LetPaintsRun();
}

void LetPaintsRun() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The pump used up the event loop's wake-up and left the input queued: unless something
    // else happened to wake the loop, a queued click would wait for the next event of the
    // window system, such as a pointer move.
    if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->wakeUp();
}
