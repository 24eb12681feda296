/*
 * Relays the program's PostgreSQL connections through a loopback port, so that a test can silence
 * or cut them at a chosen statement. One thread runs Loop: it polls a wake pipe, the listener and
 * both ends of each Pair, connects each accepted line to the server, frames the bytes into
 * protocol messages, records round trips, and passes, holds or drops messages by the line's mode.
 * Callers change State only under its Lock. Silence, CutAll and Restore hand their work to the
 * loop through Command and wait for it.
 */
#include "support/line_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/postgres_driver.h"
#include "foundation/signin.h"
#include "installation.h"
#include "support/scripted_sink.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Protocol integers are big-endian; each caller first checks that the four bytes are there.
uint32_t Int32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return ntohl(value);
}

// The texts up to the first NUL at and after `at`.
std::string TextAt(const std::string& bytes, size_t at) {
    // Past the end gives an empty text; with no NUL after `at`, it gives the rest of the bytes.
    if (at >= bytes.size()) return {};
    const size_t end = bytes.find('\0', at);
    return bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A close that sends a reset rather than an end of stream.
void ResetClose(int fd) {
    if (fd < 0) return;
    // Lingering on with a zero timeout makes close drop unsent data and send a reset, so the
    // program sees its connection reset rather than ended.
    const linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(fd);
}

// Port 0 lets the kernel choose a free port, bound on loopback only; SO_REUSEADDR lets Restore
// listen again on that port after CutAll closed it. Returns -1 when bind or listen fails.
int Listen(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    SetNonBlocking(fd);
    return fd;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// The connect blocks, and only then does the socket turn non-blocking; inet_pton takes only
// numeric addresses, so "localhost" or no host becomes 127.0.0.1. Returns -1 when the connect
// fails.
int ConnectToServer() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(Env("KABUTO_PG_PORT").c_str())));
    const std::string host = Env("KABUTO_PG_HOST");
    inet_pton(AF_INET, host == "localhost" || host.empty() ? "127.0.0.1" : host.c_str(),
              &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    SetNonBlocking(fd);
    return fd;
}

// The request codes of the messages a client may send before its startup message; the server
// answers the first two with a single byte.
constexpr uint32_t kSslRequest = 80877103;
constexpr uint32_t kGssRequest = 80877104;
// The startup message's version code: 3 in the upper sixteen bits, 3 × 65536.
constexpr uint32_t kProtocol3 = 196608;

// Pass forwards both ways; Held keeps both ways' messages unsent in the pair; CutAtAnswer drops
// every message and resets both ends once the server's ReadyForQuery ('Z') arrives.
enum class LineMode { Pass, Held, CutAtAnswer };

struct Pair {
    int Client = -1;
    int Server = -1;
    std::string FromClient, FromServer;  // read, not yet framed
    std::string ToClient, ToServer;      // framed, waiting to be written
    std::string HeldForClient, HeldForServer;
    bool Started = false;  // the startup message has passed
    // SSL or GSS requests still waiting for the server's single-byte answer, which has no type or
    // length to frame it by.
    int OneByteAnswers = 0;
    char Status = 'I';
    std::map<std::string, std::string> Names;  // prepared statement -> its text
    LineMode Mode = LineMode::Pass;
    bool Done = false;
    int Line = 0;
    // The server has answered since the program last sent: what the program sends next opens
    // a round trip.
    bool Answered = true;
    size_t Trip = 0;  // the round trip the program's messages go into now
};

}  // namespace

struct LineRelay::State {
    std::mutex Lock;
    std::condition_variable Acted;
    int Wake[2] = {-1, -1};
    int Listener = -1;
    bool Stop = false;
    // The fault asked for, not yet struck.
    bool Armed = false;
    std::string Statement;
    LineFault Fault = LineFault::Silent;
    bool InTransaction = false;
    // Commands for the relay's thread, done in order; each counted when done.
    std::vector<std::function<void()>> Commands;
    // Asked numbers each queued command and Done counts those run, so a caller waits until Done
    // reaches its number.
    uint64_t Asked = 0;
    uint64_t Done = 0;
    // The network's state.
    bool SilentAll = false;        // new lines are held too
    bool ReleaseOnGiveUp = false;  // the first line given up lets the held ones go
    bool Down = false;             // new lines are refused
    std::list<Pair> Pairs;
    int LinesOpened = 0;
    std::vector<RelayedTrip> Trips;

    // A status other than idle counts: 'T' inside a transaction, or 'E' in a failed one.
    bool AnyInTransaction() const {
        for (const Pair& pair : Pairs)
            if (pair.Status != 'I') return true;
        return false;
    }
};

// Without KABUTO_PG_PORT, or when the pipe or the listener cannot be made, no thread starts and
// the relay serves nothing.
LineRelay::LineRelay() : state_(std::make_unique<State>()) {
    if (Env("KABUTO_PG_PORT").empty()) return;
    if (pipe2(state_->Wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    state_->Listener = Listen(0);
    if (state_->Listener < 0) return;
    port_ = PortOf(state_->Listener);
    thread_ = std::thread([this] { Loop(); });
}

// Stop is set under the lock and the pipe wakes the poll; the join comes before any close, so the
// loop never polls a closed descriptor.
LineRelay::~LineRelay() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(state_->Lock);
            state_->Stop = true;
        }
        (void)!write(state_->Wake[1], "x", 1);
        thread_.join();
    }
    for (Pair& pair : state_->Pairs) {
        if (pair.Client >= 0) close(pair.Client);
        if (pair.Server >= 0) close(pair.Server);
    }
    if (state_->Listener >= 0) close(state_->Listener);
    for (int fd : state_->Wake)
        if (fd >= 0) close(fd);
}

namespace {

// Closes the pair's ends that are still open: in order, or with a reset.
void ClosePair(Pair& pair, bool reset) {
    for (int* fd : {&pair.Client, &pair.Server}) {
        if (*fd < 0) continue;
        if (reset)
            ResetClose(*fd);
        else
            close(*fd);
        *fd = -1;
    }
    pair.Done = true;
}

// Held bytes go behind whatever already waits, so order is kept; back in Pass, new messages flow
// straight through.
void Release(Pair& pair) {
    pair.ToServer += pair.HeldForServer;
    pair.ToClient += pair.HeldForClient;
    pair.HeldForServer.clear();
    pair.HeldForClient.clear();
    pair.Mode = LineMode::Pass;
}

// Writes what waits for fd; false when the peer has gone.
bool Flush(int fd, std::string& out) {
    while (!out.empty()) {
        const ssize_t written = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (written <= 0) return false;
        out.erase(0, static_cast<size_t>(written));
    }
    return true;
}

// Reads what has come on fd into into; false at its end or on a failure.
bool ReadInto(int fd, std::string& into) {
    char buffer[65536];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (got <= 0) return false;
    into.append(buffer, static_cast<size_t>(got));
    return true;
}

}  // namespace

// Needs no command: the fault can strike only when a client message is framed, and that message
// wakes the poll. struck_ is cleared here and set by the loop.
void LineRelay::At(const std::string& statement, LineFault fault, bool inTransaction) {
    std::lock_guard lock(state_->Lock);
    state_->Armed = true;
    state_->Statement = statement;
    state_->Fault = fault;
    state_->InTransaction = inTransaction;
    struck_ = false;
}

std::vector<RelayedTrip> LineRelay::TakeRoundTrips() {
    std::lock_guard lock(state_->Lock);
    std::vector<RelayedTrip> trips = std::move(state_->Trips);
    state_->Trips.clear();
    // What a line sends next opens a trip of the next call.
    for (Pair& pair : state_->Pairs) pair.Answered = true;
    return trips;
}

// The command runs on the loop's thread between polls. With Asked at 3 after the push, the caller
// waits until Done is at least 3.
void LineRelay::Command(std::function<void()> command) {
    State& state = *state_;
    std::unique_lock lock(state.Lock);
    state.Commands.push_back(std::move(command));
    const uint64_t mine = ++state.Asked;
    (void)!write(state.Wake[1], "x", 1);
    state.Acted.wait(lock, [&] { return state.Done >= mine; });
}

void LineRelay::Silence() {
    if (!Listening()) return;
    State& state = *state_;
    Command([&state] {
        state.SilentAll = true;
        for (Pair& pair : state.Pairs) pair.Mode = LineMode::Held;
    });
}

// Resets every line and closes the listener, so connects to the port fail until Restore listens
// again.
void LineRelay::CutAll() {
    if (!Listening()) return;
    State& state = *state_;
    Command([&state] {
        for (Pair& pair : state.Pairs) ClosePair(pair, true);
        state.Down = true;
        if (state.Listener >= 0) close(state.Listener);
        state.Listener = -1;
    });
}

// Disarms any fault and ends the silence; lines not in Pass are closed in order, and their held
// messages are dropped. The same port is listened on again, so the program's connection prefix
// stays valid.
void LineRelay::Restore() {
    if (!Listening()) return;
    State& state = *state_;
    const int port = port_;
    Command([&state, port] {
        state.Armed = false;
        state.SilentAll = false;
        state.ReleaseOnGiveUp = false;
        for (Pair& pair : state.Pairs)
            if (pair.Mode != LineMode::Pass) ClosePair(pair, false);
        if (state.Down) state.Listener = Listen(port);
        state.Down = false;
    });
}

void LineRelay::Loop() {
    State& state = *state_;
    std::unique_lock lock(state.Lock);
    // The statement of a client message: its query, the text it prepares, or the text prepared
    // under the name it binds.
    const auto statementOf = [](Pair& pair, char type, const std::string& message) {
        if (type == 'Q') return TextAt(message, 5);
        if (type == 'P') {
            const std::string name = TextAt(message, 5);
            const std::string text = TextAt(message, 5 + name.size() + 1);
            pair.Names[name] = text;
            return text;
        }
        if (type == 'B') {
            const std::string portal = TextAt(message, 5);
            const auto found = pair.Names.find(TextAt(message, 5 + portal.size() + 1));
            return found == pair.Names.end() ? std::string() : found->second;
        }
        return std::string();
    };
    // Every whole message the client sent, passed on, held or dropped; the fault strikes here.
    const auto frameClient = [&](Pair& pair) {
        std::optional<LineMode> after;
        for (;;) {
            std::string& in = pair.FromClient;
            std::string message;
            std::string text;
            if (!pair.Started) {
                // Startup-phase messages have no type byte: a length at 0 that counts itself, then
                // a code at 4. An SSL request is those 8 bytes alone.
                if (in.size() < 8 || in.size() < Int32At(in, 0)) break;
                message = in.substr(0, Int32At(in, 0));
                const uint32_t code = Int32At(message, 4);
                if (code == kSslRequest || code == kGssRequest) ++pair.OneByteAnswers;
                if (code == kProtocol3) pair.Started = true;
            } else {
                // The length after the type byte counts itself but not the type, so a message
                // whose length is 4 takes 5 bytes.
                if (in.size() < 5 || in.size() < 1 + size_t{Int32At(in, 1)}) break;
                message = in.substr(0, 1 + size_t{Int32At(in, 1)});
                text = statementOf(pair, message[0], message);
            }
            in.erase(0, message.size());
            if (pair.Answered) {
                pair.Answered = false;
                pair.Trip = state.Trips.size();
                state.Trips.push_back({pair.Line, {}});
            }
            // A statement runs at its query or at its bind, which names what its parse
            // prepared.
            if (!text.empty() && message[0] != 'P')
                state.Trips[pair.Trip].Statements.push_back(text);
            // rfind at 0 is a prefix test. Only a line in Pass can strike, and Armed is cleared at
            // once, so each At strikes at most once.
            const bool strikes =
                state.Armed && !text.empty() && text.rfind(state.Statement, 0) == 0 &&
                (!state.InTransaction || state.AnyInTransaction()) && pair.Mode == LineMode::Pass;
            if (strikes) {
                state.Armed = false;
                struck_ = true;
                switch (state.Fault) {
                    case LineFault::Silent:
                        after = LineMode::Held;
                        break;
                    case LineFault::Cut:
                        after = LineMode::CutAtAnswer;
                        break;
                    case LineFault::CutAndDown:
                        after = LineMode::CutAtAnswer;
                        // Like Cut, but the listener closes too, so the program cannot reconnect
                        // until Restore.
                        state.Down = true;
                        if (state.Listener >= 0) close(state.Listener);
                        state.Listener = -1;
                        break;
                    case LineFault::SilentUntilGivenUp:
                        // Unlike the other faults, this holds the lines at once, so the striking
                        // message is held along with every other line.
                        state.SilentAll = true;
                        state.ReleaseOnGiveUp = true;
                        for (Pair& other : state.Pairs) other.Mode = LineMode::Held;
                        break;
                }
            }
            // In CutAtAnswer neither branch takes the message, so it is dropped.
            if (pair.Mode == LineMode::Held)
                pair.HeldForServer += message;
            else if (pair.Mode == LineMode::Pass)
                pair.ToServer += message;
            // What was sent with the statement in the same write goes with it.
        }
        if (after) pair.Mode = *after;
    };
    const auto frameServer = [&](Pair& pair) {
        for (;;) {
            std::string& in = pair.FromServer;
            std::string message;
            char type = 0;
            // An SSL or GSS request is answered with one byte before any typed message, so that
            // byte is taken alone.
            if (pair.OneByteAnswers > 0) {
                if (in.empty()) return;
                message = in.substr(0, 1);
                --pair.OneByteAnswers;
            } else {
                if (in.size() < 5 || in.size() < 1 + size_t{Int32At(in, 1)}) return;
                message = in.substr(0, 1 + size_t{Int32At(in, 1)});
                type = message[0];
                if (type == 'Z' && message.size() == 6) pair.Status = message[5];
            }
            in.erase(0, message.size());
            pair.Answered = true;
            if (pair.Mode == LineMode::Pass) {
                pair.ToClient += message;
            } else if (pair.Mode == LineMode::Held) {
                pair.HeldForClient += message;
            } else if (type == 'Z') {
                // The statement's answer is whole, and dropped: the line is cut.
                ClosePair(pair, true);
                return;
            }
        }
    };
    // The program has given a line up (closed it, or shut it down).
    const auto clientGone = [&](Pair& pair) {
        // Under SilentUntilGivenUp, the first held line given up lets every other line's held
        // messages go. It is itself closed in order, and its own held messages are dropped.
        if (pair.Mode == LineMode::Held && state.ReleaseOnGiveUp) {
            state.ReleaseOnGiveUp = false;
            state.SilentAll = false;
            for (Pair& other : state.Pairs)
                if (&other != &pair) Release(other);
            ClosePair(pair, false);
            return;
        }
        if (pair.Mode == LineMode::Held) {
            // Its end does not pass a silent network: the server's side stays open.
            close(pair.Client);
            pair.Client = -1;
            return;
        }
        if (pair.Mode == LineMode::CutAtAnswer) return ClosePair(pair, true);
        // On a passing line, what the program sent before closing reaches the server ahead of the
        // end of stream.
        Flush(pair.Server, pair.ToServer);
        ClosePair(pair, false);
    };
    const auto serverGone = [&](Pair& pair) {
        // On a silent network the program does not learn that the server went: only the server's
        // socket closes.
        if (pair.Mode == LineMode::Held) {
            close(pair.Server);
            pair.Server = -1;
            return;
        }
        if (pair.Mode == LineMode::CutAtAnswer) return ClosePair(pair, true);
        if (pair.Client >= 0) Flush(pair.Client, pair.ToClient);
        ClosePair(pair, false);
    };

    while (!state.Stop) {
        // Commands run here with Lock held, between framings; Done grows by how many ran, and the
        // waiting callers wake.
        while (!state.Commands.empty()) {
            std::vector<std::function<void()>> commands = std::move(state.Commands);
            state.Commands.clear();
            for (auto& command : commands) command();
            state.Done += commands.size();
            state.Acted.notify_all();
        }
        // A pair goes once it is done or both its ends are closed. A std::list keeps the addresses
        // in owners valid.
        state.Pairs.remove_if(
            [](const Pair& pair) { return pair.Done || (pair.Client < 0 && pair.Server < 0); });
        // fds[0] is the wake pipe and fds[1] is the listener when it is open. The sockets follow,
        // and owners holds the pair and side of each at index i - next.
        std::vector<pollfd> fds = {{state.Wake[0], POLLIN, 0}};
        if (state.Listener >= 0) fds.push_back({state.Listener, POLLIN, 0});
        std::vector<std::pair<Pair*, bool>> owners;  // the pair of each socket, and whether
                                                     // it is the client's end
        for (Pair& pair : state.Pairs) {
            if (pair.Client >= 0) {
                fds.push_back({pair.Client,
                               static_cast<short>(POLLIN | (pair.ToClient.empty() ? 0 : POLLOUT)),
                               0});
                owners.emplace_back(&pair, true);
            }
            if (pair.Server >= 0) {
                fds.push_back({pair.Server,
                               static_cast<short>(POLLIN | (pair.ToServer.empty() ? 0 : POLLOUT)),
                               0});
                owners.emplace_back(&pair, false);
            }
        }
        const bool listening = state.Listener >= 0;
        lock.unlock();
        // There is no timeout. The lock is released so that callers can arm faults, take trips or
        // queue commands, and a byte on the pipe ends the wait.
        poll(fds.data(), fds.size(), -1);
        lock.lock();
        if (fds[0].revents) {
            char drain[64];
            while (read(state.Wake[0], drain, sizeof drain) > 0) {
            }
        }
        size_t next = 1;
        if (listening) {
            if (fds[1].revents & POLLIN) {
                // Each accepted line connects to the server at once; if that fails, the program's
                // side is reset. TCP_NODELAY keeps small messages from being delayed. The new pair
                // is polled from the next turn.
                const int client = accept4(state.Listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    SetNonBlocking(client);
                    const int one = 1;
                    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    Pair& pair = state.Pairs.emplace_back();
                    pair.Client = client;
                    pair.Line = ++state.LinesOpened;
                    pair.Server = ConnectToServer();
                    if (pair.Server >= 0)
                        setsockopt(pair.Server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    if (pair.Server < 0) ClosePair(pair, true);
                    if (state.SilentAll) pair.Mode = LineMode::Held;
                }
            }
            next = 2;
        }
        for (size_t i = next; i < fds.size(); ++i) {
            auto [pair, client] = owners[i - next];
            int& fd = client ? pair->Client : pair->Server;
            // A command or an earlier socket of this turn may have closed it.
            if (pair->Done || fd != fds[i].fd || fds[i].revents == 0) continue;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!ReadInto(fd, client ? pair->FromClient : pair->FromServer)) {
                    // What arrived before the end is framed first.
                    client ? frameClient(*pair) : frameServer(*pair);
                    if (!pair->Done) client ? clientGone(*pair) : serverGone(*pair);
                    continue;
                }
                client ? frameClient(*pair) : frameServer(*pair);
            }
            if (pair->Done) continue;
            if (pair->Server >= 0 && !Flush(pair->Server, pair->ToServer)) serverGone(*pair);
            if (!pair->Done && pair->Client >= 0 && !Flush(pair->Client, pair->ToClient))
                clientGone(*pair);
        }
        // Answers released by a line given up go out at once.
        for (Pair& pair : state.Pairs) {
            if (pair.Done) continue;
            if (pair.Server >= 0) Flush(pair.Server, pair.ToServer);
            if (pair.Client >= 0) Flush(pair.Client, pair.ToClient);
        }
    }
}

// Closes the price databases and every catalog connection, so that each reopens through the
// relay's loopback port with the test server's user and password.
void RouteCatalogsThrough(const LineRelay& relay) {
    ClosePriceDatabases();
    DisconnectAllCatalogs();
    Database().ConnectionPrefix =
        PostgresPrefix("127.0.0.1", relay.Port(), Env("KABUTO_PG_USER"), Env("KABUTO_PG_PASSWORD"));
    OpenPriceDatabases();
}

// Queues the boxes a writer shows when its line fails at line.At, and returns how many. At a
// check, no answer and then the writer's failure. At a COMMIT, when KnownAtOnce holds, only the
// writer's done message, or nothing when it has none; otherwise the commit-lost warning. At the
// start, unreachable and then the failure, or one joined box for a writer that checks first.
size_t ExpectLineTold(ScriptedSink& sink, const LineCase& line, const WriterWords& writer) {
    switch (line.At) {
        case LineAt::Check:
            sink.Expect(MsgKind::Warn, kPostgresNoAnswerMessage)
                .Expect(MsgKind::Warn, writer.Failed);
            return 2;
        case LineAt::Commit:
            if (!line.KnownAtOnce()) {
                sink.Expect(MsgKind::Warn, kPostgresCommitLostMessage);
                return 1;
            }
            if (!writer.Done) return 0;
            sink.Expect(MsgKind::Info, writer.Done);
            return 1;
        case LineAt::Start:
            if (writer.CheckedFirst) {
                sink.Expect(MsgKind::Warn,
                            std::string(kNotConnectedMessage) + kPostgresUnreachableMessage);
                return 1;
            }
            sink.Expect(MsgKind::Warn, kPostgresUnreachableMessage)
                .Expect(MsgKind::Warn, writer.Failed);
            return 2;
    }
    return 0;
}

// The old prefix is kept for the destructor; without a listening relay nothing is rerouted. The
// answer limit drops to 1000 ms, so a silent line is given up quickly.
RelayedNetwork::RelayedNetwork() : prefix_(Database().ConnectionPrefix) {
    if (!relay_.Listening()) return;
    RouteCatalogsThrough(relay_);
    PostgresAnswerLimit() = std::chrono::milliseconds(1000);
}

// The answer limit returns first, whether or not the relay listened. The relay is restored before
// the catalogs reconnect with the saved prefix.
RelayedNetwork::~RelayedNetwork() {
    PostgresAnswerLimit() = kPostgresAnswerLimit;
    if (!relay_.Listening()) return;
    relay_.Restore();
    ClosePriceDatabases();
    DisconnectAllCatalogs();
    Database().ConnectionPrefix = prefix_;
    OpenPriceDatabases();
}

// At the start every line is cut and new connects fail. At a check the fault arms on "SELECT
// up_date", and only while some line is in a transaction; at a COMMIT it arms on "COMMIT".
void RelayedNetwork::Strike(const LineCase& line) {
    if (line.At == LineAt::Start) return relay_.CutAll();
    relay_.At(line.At == LineAt::Check ? "SELECT up_date" : "COMMIT", line.Fault,
              line.At == LineAt::Check);
}

void RelayedNetwork::Restore() {
    relay_.Restore();
    // Back in its message loop: a loss told before is told anew when met again.
    QTimer::singleShot(1, [] {});
    // The 1 ms timer makes sure an event comes, so WaitForMoreEvents returns after one pass
    // instead of blocking.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
