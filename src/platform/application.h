#pragma once
// The program's application object. An exception that escapes an event handler would end
// the process (Qt lets none cross its event loop), so each one is caught where the event
// is delivered, its description shown through MsgWarn, and the program goes on.
#include <QApplication>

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
