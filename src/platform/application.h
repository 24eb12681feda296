#pragma once
// The program's application object. An exception that escapes an event handler would end
// the process (Qt lets none cross its event loop), so each one is caught where the event
// is delivered, its description shown through MsgWarn, and the program goes on.
//
// Every event passes through it, so it also knows whether a handler is under way: a job
// that lets the message loop run (a progress window, the busy pointer, a transfer's wait, a
// modal window) is a handler that has not returned, and what must not run inside a job (the
// program's close) is kept here until the outermost handler has returned to the event loop.
#include <QApplication>
#include <QEvent>
#include <functional>

class ProgramApplication : public QApplication {
  public:
    ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// A Qt application takes the C library's locale from the environment as it is made, and under
// a locale that writes a decimal comma printf and strtod follow it. The program's own number
// texts follow no locale; this keeps the C library's numbers in the "C" form all the same, for
// every library the program calls, as Qt advises. Called right after the application object
// is made.
void KeepCNumbers();
// The event handlers under way on the calling thread beneath the innermost deliveries of
// events of this type: what was under way when, say, a close came, however many deliveries the
// close itself takes (a window's close reaches its widget through its window-system window).
// 0 when the event came from the event loop itself; more where a handler lets the loop run (or
// sends the event). Counted by the program's application object alone.
int EventHandlersUnderWayBeneath(QEvent::Type type);
// Runs action on the main thread once no event handler is under way there: at once when none
// is, else as soon as the outermost one has returned. Actions run once, in the order given.
void WhenEventHandlersReturn(std::function<void()> action);
