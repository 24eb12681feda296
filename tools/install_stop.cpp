#include "install_stop.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "foundation/connection_string.h"
#include "foundation/database.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler touches: an atomic and a descriptor, nothing that could be half changed.
std::atomic<int> stopSignal{0};
int stopPipe[2] = {-1, -1};  // written once per signal, never read: readable from the first

// What the canceller shares with the command, under its mutex. Made once and never freed: the
// canceller may still be waiting when the process ends.
struct Canceller {
    std::mutex mutex;
    std::condition_variable over;
    std::string server;  // the prefix of the command's server; "" for none
    bool ended = false;
};
Canceller& Shared() {
    static Canceller* const shared = new Canceller;
    return *shared;
}

// The application name the tool's connections give the server (libpq reads PGAPPNAME), by
// which the canceller finds them among other sessions.
std::string& ApplicationName() {
    static std::string name = "kabuto-install-" + std::to_string(getpid());
    return name;
}

void OnStopSignal(int signal) {
    const int saved = errno;
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
    errno = saved;
}

void WaitForStop() {
    pollfd stop{stopPipe[0], POLLIN, 0};
    while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
    }
}

// Asks the server to cancel what the tool's connections run there now, on a connection of its
// own: to the user catalog, where every role of the installation may connect, or while that is
// not made yet, to "postgres", where a create makes it. A refused connection leaves the stop
// to the command's next step.
void CancelStatements(const std::string& prefix) {
    const ConnectionFields fields = ParseConnectionString(prefix);
    const std::string host = ConnectionField(fields, "host");
    const std::string port = ConnectionField(fields, "port");
    const std::string user = ConnectionField(fields, "user id");
    const std::string password = ConnectionField(fields, "password");
    const char* const keys[] = {
        "host", "port", "user", "password", "dbname", "connect_timeout", "application_name",
        nullptr};
    PGconn* connection = nullptr;
    for (const char* database : {kUserCatalog, "postgres"}) {
        const char* const values[] = {host.c_str(),          port.c_str(), user.c_str(),
                                      password.c_str(),      database,     "5",
                                      "kabuto-install stop", nullptr};
        if (connection) PQfinish(connection);
        connection = PQconnectdbParams(keys, values, 0);
        if (PQstatus(connection) == CONNECTION_OK) break;
    }
    if (PQstatus(connection) == CONNECTION_OK) {
        const char* const name[] = {ApplicationName().c_str()};
        PQclear(PQexecParams(connection,
                             "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE "
                             "application_name = $1 AND pid <> pg_backend_pid()",
                             1, nullptr, name, nullptr, nullptr, 0));
    }
    PQfinish(connection);
}

// The canceller's thread: from the first stop signal to the end of the command's own work, the
// server's statements are cancelled again and again, since the command may send one more
// before it reaches its next step. It holds the mutex while it cancels, so that the undo, which
// takes it first, never has a statement of its own cancelled.
void Cancel() {
    WaitForStop();
    Canceller& shared = Shared();
    std::unique_lock lock(shared.mutex);
    while (!shared.ended) {
        if (!shared.server.empty()) CancelStatements(shared.server);
        shared.over.wait_for(lock, std::chrono::milliseconds(200), [&] { return shared.ended; });
    }
}

}  // namespace

void WatchStopSignals() {
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    setenv("PGAPPNAME", ApplicationName().c_str(), 1);
    // The canceller takes no signal: each goes to a thread of the command, whose waits end.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread(Cancel).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls under way go on; the command looks at the signal at its next step.
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

int StopSignal() {
    return stopSignal.load();
}

std::string StopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT (Ctrl+C)";
        case SIGTERM:
            return "SIGTERM (a kill)";
        case SIGHUP:
            return "SIGHUP (its terminal closed)";
        default:
            return "signal " + std::to_string(signal);
    }
}

int StopDescriptor() {
    return stopPipe[0];
}

void CancelOnStop(const std::string& prefix) {
    Canceller& shared = Shared();
    const std::lock_guard lock(shared.mutex);
    shared.server = prefix;
}

void EndCancelling() {
    Canceller& shared = Shared();
    const std::lock_guard lock(shared.mutex);
    shared.ended = true;
    shared.over.notify_all();
}

void EndBySignal(int signal) {
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void PauseForTest(const char* step) {
    static const char* const wanted = std::getenv("KABUTO_INSTALL_TEST_PAUSE");
    static std::set<std::string, std::less<>> paused;
    if (!wanted || std::string_view(wanted) != step || !paused.insert(step).second) return;
    std::fprintf(stderr, "kabuto-install: test pause at %s\n", step);
    std::fflush(stderr);
    WaitForStop();
}
