#include "platform/application.h"

#include <clocale>
#include <exception>
#include <string>

#include "platform/message_box.h"
#include "platform/run_time_errors.h"

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        MsgWarn(ErrorDescription(error));
    } catch (...) {
        MsgWarn(kErrUnknown);
    }
    return false;
}

void KeepCNumbers() {
    std::setlocale(LC_NUMERIC, "C");
}
