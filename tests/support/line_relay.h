#pragma once
// The network between the program and the test PostgreSQL server, as a relay of TCP lines on
// loopback: it passes every byte as it comes until told otherwise. Then, at a statement the
// test names, a line goes silent (nothing passes either way and nothing is closed), or is cut
// (both of its ends reset); or, at once, the whole network goes silent or down (every line
// reset and every new one refused). The relay reads the protocol's framing only to find the
// statement: a statement sent unprepared, prepared, or run by the name it was prepared under.
//
//   LineRelay relay;
//   RouteCatalogsThrough(relay);
//   relay.At("COMMIT", LineFault::Cut);
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// One round trip on one line: what the program sent there after the server had last answered on
// that line, until the server answered again. Lines are numbered in the order they were opened.
struct RelayedTrip {
    int Line = 0;
    // The statements it ran, in order: each text sent to run, by itself or by the name it was
    // prepared under. A trip that only prepares a text, or only opens the line, runs none.
    std::vector<std::string> Statements;
};

enum class LineFault {
    // That line: the statement and what was sent with it reach the server, then nothing more
    // passes either way.
    Silent,
    // Every line, from the statement on (which does not pass), new ones too, until the program
    // gives one of them up: what was held then passes both ways, as a network that comes back
    // a moment too late.
    SilentUntilGivenUp,
    // That line: the statement reaches the server; once the server has answered it, the answer
    // is dropped and both ends of the line reset.
    Cut,
    // The same, and from then on the network refuses every new line, until Restore.
    CutAndDown,
};

class LineRelay {
  public:
    // A relay to the test server that scripts/pg started; Listening() false without one.
    LineRelay();
    ~LineRelay();
    LineRelay(const LineRelay&) = delete;
    LineRelay& operator=(const LineRelay&) = delete;

    bool Listening() const { return port_ > 0; }
    int Port() const { return port_; }

    // The fault strikes at the next statement whose text begins with statement; with
    // inTransaction, only at one sent while a line of the program is inside a transaction.
    void At(const std::string& statement, LineFault fault, bool inTransaction = false);
    // At once: every line goes silent, and new lines are taken in and never answered.
    void Silence();
    // At once: every line is reset, and new lines are refused.
    void CutAll();
    // The network is back: new lines pass again; the lines held silent are closed at both ends,
    // as the program has given them up, so that the server ends their sessions. A fault not yet
    // struck is dropped.
    void Restore();
    // Whether the fault asked for has struck.
    bool Struck() const { return struck_; }
    // The round trips the lines have made since the last call, or since the relay began. What a
    // line sends after the call opens a trip of the next one.
    std::vector<RelayedTrip> TakeRoundTrips();

  private:
    struct State;
    void Loop();
    // Runs command on the relay's thread, and returns once it has.
    void Command(std::function<void()> command);

    std::unique_ptr<State> state_;
    int port_ = 0;
    std::atomic<bool> struck_ = false;
    std::thread thread_;
};

// From now on the program reaches its catalogs, the user catalog included, through the relay:
// the connection prefix names it, and the connections open now are closed, so that the next
// statement of each catalog opens its own line through it.
void RouteCatalogsThrough(const LineRelay& relay);

// The ways the network fails a writer, for a table of cases: at the session check that travels
// beside the write's first statement inside its transaction (every line silent until the
// program gives one up), at its COMMIT, or before it starts (the network down).
enum class LineAt { Check, Commit, Start };
struct LineCase {
    const char* What;
    LineAt At;
    LineFault Fault;
    // The server saved the write: at once known, or once the network is back and the next write
    // of the catalog asks.
    bool Saved() const { return At == LineAt::Commit; }
    bool KnownAtOnce() const { return Saved() && Fault != LineFault::CutAndDown; }
};
inline constexpr LineCase kLineCases[] = {
    {"every line silent from the check beside the write until one is given up", LineAt::Check,
     LineFault::SilentUntilGivenUp},
    {"the COMMIT's line silent once it has left", LineAt::Commit, LineFault::Silent},
    {"the COMMIT's line cut once it is answered", LineAt::Commit, LineFault::Cut},
    {"the COMMIT's line cut and the network down", LineAt::Commit, LineFault::CutAndDown},
    {"the network down before the write", LineAt::Start, LineFault::CutAndDown},
};

class ScriptedSink;
// How a writer speaks after its write: its own line after a failure it was told of, its line
// after a write done (none for most), and whether the session check of its first statement
// meets a network that is down before its BEGIN does.
struct WriterWords {
    const char* Failed;
    const char* Done = nullptr;
    bool CheckedFirst = false;
};
// The boxes of a writer whose network failed as the case says, as every writer tells it: a
// limit passed, then the writer's own line; a COMMIT whose connection went while the server
// cannot be asked, told as such; a server that cannot be reached, in the program's words (as a
// session check that cannot reach it says it, when one meets it first), then the writer's own
// line; or, for a write the server is known to have saved, what a write done shows. Returns
// how many.
size_t ExpectLineTold(ScriptedSink& sink, const LineCase& line, const WriterWords& writer);

// The program's catalogs reached through a relay while the object lives, with an answer limit of
// a second; then directly again.
class RelayedNetwork {
  public:
    RelayedNetwork();
    ~RelayedNetwork();
    RelayedNetwork(const RelayedNetwork&) = delete;
    RelayedNetwork& operator=(const RelayedNetwork&) = delete;

    bool Ready() const { return relay_.Listening(); }
    // The fault of the case armed, or, for a network down before the write, struck at once.
    void Strike(const LineCase& line);
    // The network is back, and the program has waited for the user since.
    void Restore();
    bool Struck() const { return relay_.Struck(); }
    LineRelay& Relay() { return relay_; }

  private:
    LineRelay relay_;
    std::string prefix_;
};
