#pragma once
// A COMMIT that the PostgreSQL server holds past the answer limit: a deferred constraint
// trigger sleeps at the commit of a transaction that wrote a table, then lets the COMMIT save
// it or refuses it. The program sends the COMMIT and no answer comes in time.
#include <chrono>
#include <functional>
#include <string>

#include "foundation/state.h"

enum class HeldEnd { Saved, Refused };
// How long the server holds it: past the answer limit, yet ended while the program still asks
// how it ended (Briefly); or beyond that too, so that the program cannot tell (Long).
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

    // Runs act, whose COMMIT the server holds, with the answer limit that makes it a COMMIT
    // without an answer.
    void Act(const std::function<void()>& act) const;
    // The hold removed, once the transaction it held has ended: the removal waits for it.
    void End();

  private:
    CatalogConnection catalog_;
    std::string table_;
    std::chrono::milliseconds limit_;
    bool ended_ = false;
};
