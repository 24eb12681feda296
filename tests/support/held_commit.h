#pragma once
// A COMMIT that the PostgreSQL server holds past the answer limit: a deferred constraint
// trigger waits at the commit of a transaction that wrote a table for a lock the test holds,
// then lets the COMMIT save it or refuses it. The program sends the COMMIT and no answer comes
// in time. The test lets it go, so that how long it is held does not hang on the machine's load.
// The same hold can keep a statement that writes the table waiting instead, and the server can
// go away while the COMMIT or the statement waits: stopped, or the program's session ended.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "foundation/state.h"

enum class HeldEnd { Saved, Refused };
// When the test lets it go: as soon as the program asks on a new connection how it ended, so
// that the program learns it while it asks (Briefly); or only at End, so that the program
// cannot tell (Long). Or never: while the write waits, the server is stopped ("scripts/pg
// halt"; End starts it again), or the program's session is ended as an administrator ends it.
enum class HeldFor { Briefly, Long, UntilHalted, UntilEnded };
// What waits for the lock: the COMMIT, or already the statement that writes the table.
enum class HeldAt { Commit, Statement };

// The ways a held COMMIT ends, for a table of cases.
struct HeldCase {
    const char* What;
    HeldEnd End;
    HeldFor For;
};
inline constexpr HeldCase kHeldCases[] = {
    {"held, then saved", HeldEnd::Saved, HeldFor::Briefly},
    {"held, then refused", HeldEnd::Refused, HeldFor::Briefly},
    {"held past the program's wait, then saved", HeldEnd::Saved, HeldFor::Long},
    {"held past the program's wait, then refused", HeldEnd::Refused, HeldFor::Long},
};

// The ways the server goes away in the middle of a write, for a table of cases. Lost at a
// statement, or at a COMMIT that the server, asked, says it rolled back, the write failed and
// nothing of it is stored; lost at a COMMIT of a server that cannot be asked, nobody knows.
struct LossCase {
    const char* What;
    HeldAt At;
    HeldFor For;
    bool Unknown() const { return At == HeldAt::Commit && For == HeldFor::UntilHalted; }
};
inline constexpr LossCase kLossCases[] = {
    {"the server stopped during a statement", HeldAt::Statement, HeldFor::UntilHalted},
    {"the session ended during a statement", HeldAt::Statement, HeldFor::UntilEnded},
    {"the server stopped during the COMMIT", HeldAt::Commit, HeldFor::UntilHalted},
    {"the session ended during the COMMIT", HeldAt::Commit, HeldFor::UntilEnded},
};
class ScriptedSink;
// The boxes of a write that lost its server, as every writer tells it: the loss in the
// program's words, then the writer's own line; or, for a COMMIT that the stopped server cannot
// be asked about, that its connection went and nobody knows whether it was saved. Returns how
// many.
size_t ExpectLossTold(ScriptedSink& sink, const LossCase& loss);

class HeldCommit {
  public:
    // From now until End, the COMMIT of every transaction that writes the table of the catalog
    // (event "INSERT", "UPDATE" or "DELETE") is held, then ends as end says.
    HeldCommit(const CatalogConnection& catalog, std::string table, const char* event, HeldEnd end,
               HeldFor length);
    HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
               const HeldCase& held)
        : HeldCommit(catalog, std::move(table), event, held.End, held.For) {}
    // From now until End, every transaction that writes the table loses its server as the case
    // says, at the statement or at its COMMIT.
    HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
               const LossCase& loss);
    ~HeldCommit() { End(); }
    HeldCommit(const HeldCommit&) = delete;
    HeldCommit& operator=(const HeldCommit&) = delete;

    // Runs act, whose COMMIT the server holds, with an answer limit that it passes; a write
    // that loses its server waits for the loss under the program's own limit, since the loss,
    // not the limit, ends it, however long the machine takes to stop the server.
    void Act(const std::function<void()>& act) const;
    // The held COMMIT let go and the hold removed, once the transaction has ended: the
    // removal waits for it. A server stopped is started again first.
    void End();

  private:
    HeldCommit(const CatalogConnection& catalog, std::string table, const char* event, HeldEnd end,
               HeldFor length, HeldAt at);
    void Hold(HeldFor length);
    // The loss, once the program's server process waits for the lock.
    void Lose(HeldFor length);

    CatalogConnection catalog_;
    std::string table_;
    std::thread holder_;
    std::atomic<bool> taken_ = false;
    std::atomic<bool> held_ = false;
    std::atomic<bool> letGo_ = false;
    std::atomic<bool> halted_ = false;
    bool lost_ = false;
    bool ended_ = false;
};
