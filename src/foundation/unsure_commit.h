#pragma once
// A COMMIT that the server was sent and never answered, as a writer keeps it to learn later
// how it ended. The transaction guard settles most of them itself (database.h).
#include <string>

// The catalog and, when the server said it beside the COMMIT, the transaction's id, by which
// the server can be asked how it ended; else the server process that was sent the COMMIT,
// which shows the id while it still runs the transaction.
struct UnsureCommit {
    std::string ConnectionString;
    bool IdKnown = false;
    std::string TransactionId;  // empty when the transaction wrote nothing
    int BackendPid = 0;
};

enum class CommitOutcome { Committed, Aborted, Unknown };

// How an unsure COMMIT ended, asked once on its catalog's connection, without a word to the
// user: Unknown while the server still runs it or cannot be asked. A writer that kept one asks
// before it next relies on what that COMMIT wrote.
CommitOutcome SettleUnsureCommit(const UnsureCommit& commit);
