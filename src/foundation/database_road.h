#pragma once
// What the parts of the database road share among themselves; callers include database.h. The
// road is database.cpp (the catalogs and the bar loads), statement_runner.cpp (a statement run
// on its engine), read_threads.cpp (readings, the reading threads, reads sent or kept ahead),
// session_check.cpp, transaction_guard.cpp (with the deadlock retry and the deferred writes)
// and kept_commits.cpp (the COMMITs kept unsure and their settling).
#include <QSqlDatabase>
#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/database.h"
#include "foundation/postgres_driver.h"

// Running a statement on its engine (statement_runner.cpp).

inline constexpr const char* kNoEngineHandle = "the database driver gives no engine handle";

// What runs between sending a statement and awaiting its answer: the session check's
// answer, when the check went out beside the statement.
using WhileAnswering = const std::function<void()>*;

bool RunOnOpenConnection(QSqlDatabase& db, const std::string& statement,
                         const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                         std::string& error, WhileAnswering between = nullptr);
bool IsRead(const std::string& statement);
// The rewrites callers rely on: "DELETE * FROM" loses its asterisks, and "" is how
// callers write the SQL empty text.
void RewriteStatement(std::string& statement);
// A statement's failure shown, but the loss of a transaction's connection once: the
// statements that its owner still sends before rolling back fail without a word. The loss is
// told in the program's words whatever the engine said of it (the server's goodbye as it
// stopped or ended the session, a broken socket), but for an answer that did not come in
// time, which says more. Once it has been told, the server's failures are that loss's. Words
// kept for later (the work of an issue computed ahead) may be dropped unseen: they do not
// count as the loss's telling.
void TellFailure(std::string_view connectionString, const std::string& error);

// Readings, and reads sent or kept ahead (read_threads.cpp).

// The reading of a worker thread while its ThreadReadConnections lives; none on the main
// thread, whose reading is the shared record's.
extern thread_local CatalogReadingState* workerReading;

// Inside a reading, a SQLite catalog in autocommit opens the read transaction that the
// reading closes.
bool JoinReading(const CatalogConnection& connection, QSqlDatabase& db, std::string& error);

// The read sent ahead on this thread: pending until the next statement on its catalog
// takes its answer in.
struct AheadAnswer {
    bool Read = false;
    NumberRows Rows;
    std::string Error;
};
struct ReadAhead {
    std::string ConnectionString;
    std::string Statement;
    std::vector<FieldValue> Parameters;
    std::optional<PostgresCall> Call;
    bool Received = false;
    AheadAnswer Answer;
};
// At most one per catalog; a list, as a pending call cannot move.
extern thread_local std::list<ReadAhead> readsAhead;

// Takes in the answer of the read ahead on this catalog, if one is pending: before anything
// else uses or closes its connection.
void SettleReadAhead(std::string_view connectionString);
// The answer of the read ahead when it is this statement's; nothing otherwise, and the read
// ahead is spent either way once a statement on its catalog has come.
std::optional<AheadAnswer> TakeReadAhead(const std::string& connectionString,
                                         const std::string& statement,
                                         const std::vector<FieldValue>& parameters);
// The kept answer of the statement; nullptr when none is kept.
const NumberRows* KeptRead(const std::string& connectionString, const std::string& statement,
                           const std::vector<FieldValue>& parameters);

// The session check (session_check.cpp).

// The session check sent beside the statement it guards, on PostgreSQL, when the statement's
// catalog has a connection of its own: both requests are on the wire before either answer
// is awaited, so the pair costs one wait. A read goes this way, its answer dropped when the
// check fails; a write only inside a transaction, which the caller rolls back on the failure
// (and the server rolls back when the program ends for a lost session).
class SessionCheckBeside {
  public:
    SessionCheckBeside(QSqlDatabase& db, const std::string& statement);

    bool Send(const std::string& check, const std::vector<FieldValue>& parameters,
              SessionJudge judge);
    bool Sent() const { return call_.has_value(); }
    // When the check began to be sent: the statement's answer limit counts from then.
    std::chrono::steady_clock::time_point SentAt() const { return sentAt_; }
    // Awaits the check's answer, the first time it is asked, without judging it yet.
    void Receive();
    // Judges the check's answer, the first time it is asked; true when the session is still
    // this PC's.
    bool Passed();

  private:
    PGconn* statement_ = nullptr;
    QSqlDatabase user_;
    std::optional<PostgresCall> call_;
    std::chrono::steady_clock::time_point sentAt_;
    SessionJudge judge_;
    bool received_ = false;
    bool reached_ = false;
    RecordsetPtr row_;
    std::string error_;
    bool judged_ = false;
    bool passed_ = false;
};

// The catalog of the statement whose session check is running: the check asks for the user
// catalog's connection while the statement's own is open and about to be used.
extern thread_local const std::string* checkingFor;
// While a statement that has passed its session check asks for its catalog again: the user
// catalog's connection is not needed until the next check, which opens it again.
extern thread_local bool sessionCheckPassed;

// The session check before a statement on a catalog, offered the chance to travel beside it.
bool CheckSessionBeside(SessionCheckBeside* beside, const std::string& catalog);
// The connection of a statement that passed its session check, after the server refused it:
// the user catalog's connection may go for it now.
bool OpenAfterSessionCheck(const std::string& connectionString, QSqlDatabase& db,
                           std::string& error);

// The transaction guard, its deadlock retry and its deferred writes (transaction_guard.cpp).

// The writes of this thread kept instead of run, while a DeferredWrites::Keeping lives.
extern thread_local DeferredWrites* deferredWrites;

struct DeadlockRetryAccess {
    // The retry of this thread, when it covers writes to the catalog.
    static DeadlockRetry* Covering(const CatalogConnection& connection);
    static void Ran(DeadlockRetry& retry, const BoundStatement& statement);
    // The transaction rolled back and begun again, with its writes before the failing one run
    // again; false with the failure in error. Once for each transaction.
    static bool BeginAgain(DeadlockRetry& retry, QSqlDatabase& db, std::string& error);
};

// Whether a write failed because its engine ended the transaction for a deadlock.
bool DeadlockEnded(QSqlDatabase& db, const std::string& error);

// A write that failed because its engine ended the transaction for a deadlock, run again
// with the transaction's earlier writes when a retry covers it: true when it then ran.
template <typename Rerun>
bool RanAfterDeadlock(const CatalogConnection& connection, const std::string& statement,
                      QSqlDatabase& db, std::string& error, Rerun rerun) {
    DeadlockRetry* retry = DeadlockRetryAccess::Covering(connection);
    if (!retry || IsRead(statement) || !DeadlockEnded(db, error)) return false;
    return DeadlockRetryAccess::BeginAgain(*retry, db, error) && rerun();
}

// A COMMIT without an answer, as its step left it: what to ask the server, and the words of
// the failure, not yet told.
struct UnansweredCommit {
    UnsureCommit Commit;
    std::string Error;
};
