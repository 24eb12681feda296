#pragma once
// Another PC on the same catalogs, on connections of its own, opened on a thread of its own
// and closed when it has run. On SQLite that is a second handle on the catalog file, on
// PostgreSQL a second session.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/recordset.h"
#include "foundation/state.h"

// One statement, committed as it runs. True when it ran; otherwise the engine's words in
// error.
bool RunOnOtherPc(const CatalogConnection& catalog, const std::string& statement,
                  const std::vector<FieldValue>& parameters, std::string& error);

// A script of the other PC's, for the cases where the transactions of two PCs meet: its
// statements run in order, each waiting for its answer as on the other PC, and the script can
// tell the test how far it has come and wait until a server process of this PC waits for a
// lock.
class OtherPc {
  public:
    // Starts the script at once; the object's end waits until it has run.
    OtherPc(const CatalogConnection& catalog, std::function<void(OtherPc&)> script);
    ~OtherPc();
    OtherPc(const OtherPc&) = delete;
    OtherPc& operator=(const OtherPc&) = delete;

    // On the script's thread: one statement; false when it failed, its message kept.
    bool Sql(const std::string& statement, const std::vector<FieldValue>& parameters = {});
    // On the script's thread: waits, at most ten seconds, until the PostgreSQL server process
    // pid waits for a lock another transaction holds.
    bool AwaitLockWaitOf(int64_t pid);
    // On the script's thread: keeps the PostgreSQL server process of its connection, for
    // AwaitLockWait.
    bool NoteServerPid();
    // On the test's thread: waits, at most ten seconds, until the script's server process, as
    // NoteServerPid kept it, waits for a lock another transaction holds.
    bool AwaitLockWait() const;
    // The script has come to its mark; the test waits for it, at most ten seconds.
    void Mark() { marked_ = true; }
    bool AwaitMark() const;
    // Once the script has run: the messages of the statements that failed.
    std::vector<std::string> Failures();

  private:
    std::string connectionString_;
    std::vector<std::string> failures_;
    std::atomic<bool> marked_ = false;
    std::atomic<int64_t> serverPid_ = 0;
    std::thread thread_;
};

// The PostgreSQL server process behind this thread's connection to the catalog.
int64_t BackendPid(const CatalogConnection& catalog);
