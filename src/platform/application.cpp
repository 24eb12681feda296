#include "platform/application.h"

#include <QThread>
#include <clocale>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_box.h"
#include "platform/run_time_errors.h"

namespace {

// The types of the events whose handlers are under way, outermost first.
thread_local std::vector<QEvent::Type> handlersUnderWay;

std::vector<std::function<void()>>& Waiting() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

// Runs work as an event handler runs: what it throws is shown, and the program goes on.
template <typename Work>
bool Backstop(Work&& work) {
    try {
        return work();
    } catch (const std::exception& error) {
        MsgWarn(ErrorDescription(error));
    } catch (...) {
        MsgWarn(kErrUnknown);
    }
    return false;
}

void RunWaiting() {
    // An action may queue another one: it runs in this turn too.
    while (!Waiting().empty()) {
        std::vector<std::function<void()>> actions = std::exchange(Waiting(), {});
        for (std::function<void()>& action : actions)
            Backstop([&action] {
                action();
                return true;
            });
    }
}

}  // namespace

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    handlersUnderWay.push_back(event->type());
    const bool handled = Backstop([&] { return QApplication::notify(receiver, event); });
    handlersUnderWay.pop_back();
    if (handlersUnderWay.empty() && QThread::currentThread() == thread()) RunWaiting();
    return handled;
}

int EventHandlersUnderWayBeneath(QEvent::Type type) {
    auto beneath = handlersUnderWay.rbegin();
    while (beneath != handlersUnderWay.rend() && *beneath == type) ++beneath;
    return static_cast<int>(handlersUnderWay.rend() - beneath);
}

void WhenEventHandlersReturn(std::function<void()> action) {
    if (!action) return;
    if (handlersUnderWay.empty()) {
        action();
        return;
    }
    Waiting().push_back(std::move(action));
}

void KeepCNumbers() {
    std::setlocale(LC_NUMERIC, "C");
}
