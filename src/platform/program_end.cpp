#include "platform/program_end.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace {

bool pending = false;

// A loop about to wait has nothing left to do but wait for the user: its popup menu goes,
// else the modal dialog on top is left as its cancel leaves it. Its caller then goes on and
// returns, and the loop below it comes here in turn. The window is asked once, as an event of
// that loop, not from inside the loop's own wait.
void CloseWaitingWindow() {
    static QPointer<QWidget> asked;
    if (!pending) return;
    QWidget* waiting = QApplication::activePopupWidget();
    if (!waiting) waiting = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!waiting || waiting == asked) return;
    asked = waiting;
    if (auto* dialog = qobject_cast<QDialog*>(waiting)) {
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(waiting, &QWidget::close, Qt::QueuedConnection);
    }
}

void WatchWaitingLoops() {
    static bool watching = false;
    if (watching) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
    if (!dispatcher) return;
    watching = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     CloseWaitingWindow);
}

}  // namespace

bool ProgramEndPending() {
    return pending;
}

void SetProgramEndPending(bool value) {
    pending = value;
    if (pending && qobject_cast<QApplication*>(QCoreApplication::instance())) WatchWaitingLoops();
}
