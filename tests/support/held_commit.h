#pragma once
// A COMMIT that the PostgreSQL server holds past the answer limit: a deferred constraint
// trigger waits at the commit of a transaction that wrote a table for a lock the test holds,
// then lets the COMMIT save it or refuses it. The program sends the COMMIT and no answer comes
// in time. The test lets it go, so that how long it is held does not hang on the machine's load.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "foundation/state.h"

enum class HeldEnd { Saved, Refused };
// When the test lets it go: as soon as the program asks on a new connection how it ended, so
// that the program learns it while it asks (Briefly); or only at End, so that the program
// cannot tell (Long).
enum class HeldFor { Briefly, Long };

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

class HeldCommit {
  public:
    // From now until End, the COMMIT of every transaction that writes the table of the catalog
    // (event "INSERT", "UPDATE" or "DELETE") is held, then ends as end says.
    HeldCommit(const CatalogConnection& catalog, std::string table, const char* event, HeldEnd end,
               HeldFor length);
    HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
               const HeldCase& held)
        : HeldCommit(catalog, std::move(table), event, held.End, held.For) {}
    ~HeldCommit() { End(); }
    HeldCommit(const HeldCommit&) = delete;
    HeldCommit& operator=(const HeldCommit&) = delete;

    // Runs act, whose COMMIT the server holds, with an answer limit that it passes.
    void Act(const std::function<void()>& act) const;
    // The held COMMIT let go and the hold removed, once the transaction has ended: the
    // removal waits for it.
    void End();

  private:
    void Hold(HeldFor length);

    CatalogConnection catalog_;
    std::string table_;
    std::thread holder_;
    std::atomic<bool> taken_ = false;
    std::atomic<bool> held_ = false;
    std::atomic<bool> letGo_ = false;
    bool ended_ = false;
};
