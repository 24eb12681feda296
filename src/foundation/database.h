#pragma once
// The only road to the price catalogs and the user catalog. A catalog is named by its
// connection string; each string gets one persistent connection, opened on first use,
// so that transactions cover the statements that follow and SQLite writers are not
// locked out by stray connections. Every statement runs through ExecuteSql, which first
// runs the check the session installs: that this PC still owns the user's sign-in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/number_rows.h"
#include "foundation/recordset.h"
// The connection file gives the prefix of every connection string, and the registry keeps
// each string's connection; both come with the road.
#include "foundation/connection_registry.h"
#include "foundation/settei2_file.h"
#include "foundation/state.h"
#include "foundation/unsure_commit.h"

inline constexpr const char* kDailyCatalog = "株価データ_日次";
inline constexpr const char* kWeeklyCatalog = "株価データ_週次";
inline constexpr const char* kMonthlyCatalog = "株価データ_月次";
inline constexpr const char* kUserCatalog = "velm_user_test";

// The catalog name as the price catalogs' connection strings carry it: every ".mdb"
// removed and "_Data" appended.
std::string PriceCatalogName(std::string_view name);
// The prefix followed by "Initial catalog=NAME;".
std::string CatalogConnectionString(std::string_view prefix, std::string_view catalogName);
std::string UserConnectionString();

bool OpenDataConnection(const std::string& catalogName, CatalogConnection& connection);
bool OpenPriceDatabases();
// Shut-down: closes the three price catalogs' connections and releases their objects.
void ClosePriceDatabases();

// Runs one statement: the ownership check, the "DELETE *" and "" rewrites (handed back
// in statement), then the statement with its parameters bound in order to the "?"
// markers. Failures go through MsgWarn and return false, leaving recordset unset.
bool ExecuteSql(const CatalogConnection& connection, std::string& statement,
                RecordsetPtr& recordset, const std::vector<FieldValue>& parameters = {});
// ExecuteSql for a statement whose fields are all read as numbers: the bar loads.
bool ExecuteNumberSql(const CatalogConnection& connection, std::string& statement, NumberRows& rows,
                      const std::vector<FieldValue>& parameters = {});
// How a batch of writes ended: every statement ran, one failed (the rest did not run), or
// the batch was refused before any statement counted (the session check failed or the
// catalog could not be reached), the user told why.
enum class BatchEnd { Done, StatementFailed, Refused };
struct BatchResult {
    BatchEnd End = BatchEnd::Done;
    size_t Succeeded = 0;  // statements that ran before the failing one
    std::string Error;     // the failing statement's message, not shown
    // With answers asked for: each statement's rows, read as numbers, in its place.
    std::vector<NumberRows> Answers;
};
// Writes to one catalog run as one statement of the road: one session check, and on
// PostgreSQL inside a transaction all of them sent in pipeline mode, the check beside them,
// for one wait. Elsewhere they run one after another. A failing statement is not shown: the
// caller decides, knowing which one failed. With answers, reads among them give their rows.
BatchResult ExecuteBatch(const CatalogConnection& connection,
                         std::vector<BoundStatement> statements, bool answers = false);

// Writes kept instead of run: while a Keeping lives on a thread, the writes that thread
// sends through ExecuteSql to the catalog inside a transaction are kept here, each answered
// as done with no rows; Send runs what is kept as one batch. For many small writes whose
// failures are rare: the caller takes the transaction back to before the failing one and
// runs the rest again itself.
class DeferredWrites {
  public:
    explicit DeferredWrites(const CatalogConnection& connection) : connection_(connection) {}

    class Keeping {
      public:
        explicit Keeping(DeferredWrites& writes);
        ~Keeping();
        Keeping(const Keeping&) = delete;
        Keeping& operator=(const Keeping&) = delete;

      private:
        DeferredWrites* previous_;
    };

    // Writes kept since the last Send.
    size_t Count() const { return kept_.size(); }
    // A read kept in its place among the writes, such as one of rows that they hold the locks
    // of: its rows come back with Send, in BatchResult::Answers at the place returned.
    size_t KeepRead(BoundStatement read);
    BatchResult Send();
    // Whether this write is one to keep, and if so keeps it.
    bool Keep(const CatalogConnection& connection, const std::string& statement,
              const std::vector<FieldValue>& parameters);

  private:
    CatalogConnection connection_;
    std::vector<BoundStatement> kept_;
    bool answersWanted_ = false;
};

// The writes of a transaction on one catalog, kept while it lasts, so that a transaction that
// the engine ends to break a deadlock with another one runs again, once, before anything is
// said: rolled back, it lets the other one finish; begun again, its writes so far run again,
// and then the one that failed. PostgreSQL ends one of two transactions that wait for each
// other; SQLite refuses a write to a transaction that has read while another one writes. It
// covers the writes the thread sends to the catalog inside a transaction (ExecuteSql,
// ExecuteBatch) while the object lives on that thread.
class DeadlockRetry {
  public:
    explicit DeadlockRetry(const CatalogConnection& connection);
    ~DeadlockRetry();
    DeadlockRetry(const DeadlockRetry&) = delete;
    DeadlockRetry& operator=(const DeadlockRetry&) = delete;

    // The transaction ended: the writes that follow are the next one's, which may run again
    // once in its turn.
    void Committed();

  private:
    friend struct DeadlockRetryAccess;
    CatalogConnection connection_;
    std::vector<BoundStatement> ran_;
    bool retried_ = false;
    DeadlockRetry* previous_;
};

// A read of numbers sent ahead, on PostgreSQL, so that the server works on it while the
// program does something else: the statement goes out on its catalog's connection now, and
// the next ExecuteNumberSql of the same text and values on this thread takes its answer
// instead of sending it again, after its own session check. The next statement of any kind
// on that catalog first takes the answer in; one that is not the same leaves it unused, as
// does the next other read sent ahead on that catalog (the same one is not sent twice).
// Elsewhere it does nothing, and false comes back. DropReadAhead forgets every read ahead of
// this thread.
bool SendReadAhead(const CatalogConnection& connection, const std::string& statement,
                   const std::vector<FieldValue>& parameters);
void DropReadAhead();

// Reads of many statements on one catalog, for a server that grants too few connections to keep
// every catalog open at once: on PostgreSQL they go out together on the catalog's connection,
// and their answers are kept on this thread. Each ExecuteNumberSql of the same text and values
// there takes its answer, after its own session check, without asking for the catalog's
// connection then; until DropReadAhead, or until reads of the catalog are kept anew, which
// replace them. The user catalog's connection may go to make room; the next session check
// opens it again. False when nothing was kept (elsewhere, or the catalog could not be read):
// each statement then runs when it comes.
bool KeepReadsAhead(const CatalogConnection& connection, std::vector<BoundStatement> reads);
// Whether this thread holds a connection of each catalog named and of the user catalog at once,
// opening those it lacks: false when the server grants fewer.
bool HoldCatalogsAtOnce(const std::vector<std::string>& catalogs);

bool LoadBars(const std::string& issueId, const std::string& table, int16_t orderFlag,
              RecordsetPtr& recordset);
// LoadBars read as numbers.
bool LoadBarNumbers(const std::string& issueId, const std::string& table, int16_t orderFlag,
                    NumberRows& rows);
// LoadBarNumbers of every bar in date order, sent ahead (SendReadAhead).
bool SendBarNumbersAhead(const std::string& issueId, const std::string& table);
// The same of many issues, kept ahead (KeepReadsAhead).
bool KeepBarNumbersAhead(const std::vector<std::string>& issueIds, const std::string& table);
void CloseRecordset(RecordsetPtr& recordset);

// One action's reading of the catalogs, such as a chart load. While one lives, the session
// is checked at its first statement only, and every SQLite catalog it reads stays in one
// read transaction until the outermost reading ends: its statements take the file's lock
// once instead of each, and see one state of the catalog. Only reads belong inside, or
// statements on catalogs the caller holds inside its own transactions: a catalog already
// inside a transaction is left as it is.
class CatalogReading {
  public:
    CatalogReading();
    ~CatalogReading();
    CatalogReading(const CatalogReading&) = delete;
    CatalogReading& operator=(const CatalogReading&) = delete;
};
// True inside a reading whose session check has already passed.
bool ReadingSessionChecked();
// The session check passed inside the current reading (no effect outside one).
void NoteReadingSessionChecked();

// A worker thread's own connections for reading, alive while the object lives on that
// thread: Qt connections belong to the thread that opened them, so the worker's statements
// open the same catalogs anew, and their readings are the worker's own. They run without
// the session check: the thread that hands out the work checks the session (CheckSession)
// before each piece. The connections close when the object ends.
class ThreadReadConnections {
  public:
    ThreadReadConnections();
    ~ThreadReadConnections();
    ThreadReadConnections(const ThreadReadConnections&) = delete;
    ThreadReadConnections& operator=(const ThreadReadConnections&) = delete;

    // Between two uses of the thread: its read transactions end and its SQLite connections
    // close, so that the next use reads a catalog file as it then is; a server's stay open.
    void EndUse();

  private:
    CatalogReadingState reading_;
};

// Threads that read beside the main thread, each through connections of its own
// (ThreadReadConnections). The threads stay from one use to the next until the price
// catalogs close, and their server connections until they have been idle for a minute: a
// new PostgreSQL connection costs a sign-in, and its server process pays again for the
// first touch of every shared page it reads, which a run over the whole market started
// again soon after would otherwise pay on each of its workers.
class ReadWorkers {
  public:
    // Runs job once on each of threads kept threads, beside the caller. Each run of the job
    // finds the thread's analysis records as the previous use left them.
    ReadWorkers(int threads, std::function<void()> job);
    // Waits until every run of the job has returned.
    ~ReadWorkers();
    ReadWorkers(const ReadWorkers&) = delete;
    ReadWorkers& operator=(const ReadWorkers&) = delete;

  private:
    int threads_;
};

// Ends the kept threads, closing their connections; nothing runs on them then. Called when
// the price catalogs close or the database state is reset.
void StopReadWorkers();
// The check the session installs, as a statement runs it; true when none is installed.
bool CheckSession();
// A session check's answer judged (reached false: the engine's error in error) with the user
// told; true when the session is still this PC's.
using SessionJudge =
    std::function<bool(bool reached, const std::string& error, const RecordsetPtr& row)>;
// Called by the installed check while a statement runs it: on PostgreSQL a read, or a write
// inside a transaction, on a catalog with a connection of its own can carry the check beside
// it. The check's statement is sent on the user catalog's connection without waiting, and
// its answer goes to judge while the statement's is awaited, so both cost one wait; the
// statement fails when judge says no. False when the coming statement cannot carry it: the
// check then runs alone, as before.
bool SendCheckBeside(const std::string& statement, const std::vector<FieldValue>& parameters,
                     SessionJudge judge);

// Transactions on one catalog; they cover the ExecuteSql calls that follow on it.
bool BeginTrans(const CatalogConnection& connection);
bool CommitTrans(const CatalogConnection& connection);
bool RollbackTrans(const CatalogConnection& connection);

struct UnansweredCommit;

// A write of more than one statement, on one or more catalogs. It begins on each catalog in
// the order given and commits only when Commit is called; every other way out (a false
// result, a thrown error, a cancel) rolls back what is still open when it goes. A catalog
// counts as closed only after its commit succeeded: a failing commit rolls back every
// catalog still open, so no connection is left inside a transaction.
//
// Every writer passes here, so the COMMITs kept unsure are settled here: before it begins, the
// guard asks the server after those of its catalogs (SettleKeptCommits), and a write of an
// issue (scope) that one still not known wrote is refused, the user told so
// (kUnsureWriteMessage). A COMMIT of its own that stays unsure is kept with its scope.
//
//   TransactionGuard transaction(Database().DailyConnection, IssueScope::Of(issueId));
//   if (!transaction.IsOpen() || !WriteRows()) return false;
//   return transaction.Commit();
class TransactionGuard {
  public:
    explicit TransactionGuard(const CatalogConnection& catalog, IssueScope scope = {});
    explicit TransactionGuard(const std::vector<const CatalogConnection*>& catalogs,
                              IssueScope scope = {});
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Every catalog began, and none has been committed or rolled back since.
    bool IsOpen() const;
    // Commits the catalogs that order names in that order, then the others in begin order;
    // true when every one committed. On a failure the catalogs still open are rolled back.
    // A COMMIT that the server was sent and never answered is settled here: the server is
    // asked how it ended, waiting as long again as the answer limit while it still runs it.
    // Saved, it counts as committed and nothing is said; refused, it is a failure told as
    // one; still not known, the user is told so, once, with what ended the wait
    // (kPostgresCommitUnknownMessage, kPostgresCommitLostMessage).
    bool Commit(const std::vector<const CatalogConnection*>& order = {});
    // Rolls back every catalog still open.
    void Rollback();
    // After a failed Commit: whether the COMMIT that failed may still have been saved, and
    // which it was. The catalogs committed before it stay committed, those after it were
    // rolled back; the caller has told the user nothing more. The guard keeps it with the
    // others (Database().UnsureCommits) until the server tells how it ended.
    bool OutcomeUnknown() const { return unsure_.has_value(); }
    const UnsureCommit& Unsure() const;
    // After a failed Commit whose end is not known: what follows when the server tells it,
    // saved or refused (KeptCommit), and the writer's name for the write, which the user reads
    // with its issue when the program must say that the write's end is still not known.
    void WhenKnown(std::string what, std::function<void()> saved,
                   std::function<void()> refused = {});
    // The guard began nothing: a COMMIT kept unsure that wrote what its scope changes is still
    // not known, and the user has been told so.
    bool WaitsForUnsure() const { return waitsForUnsure_; }

  private:
    bool SettleUnansweredCommit(const UnansweredCommit& unanswered);

    struct Open {
        CatalogConnection Catalog;
        bool InTransaction = false;
    };
    std::vector<Open> catalogs_;
    IssueScope scope_;
    bool began_ = false;
    bool waitsForUnsure_ = false;
    std::optional<UnsureCommit> unsure_;
    uint64_t keptSerial_ = 0;
};

// The engine behind the connection string.
enum class SqlEngine { Unknown, Sqlite, Postgres };
SqlEngine EngineOf(std::string_view connectionString);

// Runs a statement on a catalog without the ownership check: for the sign-in itself and
// the installation. Returns false with the engine's description in error.
bool RunCatalogSql(std::string_view connectionString, const std::string& statement,
                   const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                   std::string& error);
