#include "platform/end_signals.h"

#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

QtMessageHandler previousHandler = nullptr;

std::function<void()>& DisplayLossEnd() {
    static std::function<void()> end;
    return end;
}

// Whether the X server's connection has broken; false on every other platform.
bool DisplayConnectionBroken() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

// Qt says that the connection broke, then ends the process at once: its word is the last
// moment at which the program's records and connections are all still there.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    previousHandler(type, context, text);
    static bool ended = false;
    if (ended || !qGuiApp || QThread::currentThread() != qGuiApp->thread() ||
        !DisplayConnectionBroken())
        return;
    ended = true;
    if (DisplayLossEnd()) DisplayLossEnd()();
}

}  // namespace

void CloseOnEndSignals(std::function<void()> onEnd) {
    if (signalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier =
        new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, onEnd = std::move(onEnd)] {
                         char byte = 0;
                         [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
                         onEnd();
                     });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

void EndOnDisplayLoss(std::function<void()> onEnd) {
    if (previousHandler) return;
    DisplayLossEnd() = std::move(onEnd);
    previousHandler = qInstallMessageHandler(OnQtMessage);
}
