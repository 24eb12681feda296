#pragma once
// PostgreSQL catalogs: a catalog is a database on the server behind a QPSQL connection,
// and its statements run on that connection's own libpq handle.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/connection_string.h"
#include "foundation/number_rows.h"
#include "foundation/recordset.h"
#include "foundation/unsure_commit.h"

class QSqlDatabase;
// libpq's connection, declared as libpq-fe.h declares it, so that callers need not
// include libpq.
typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

inline constexpr const char* kPostgresDriver = "QPSQL";

// Gives db, a new QPSQL connection, the server, the user and the catalog that fields
// name, with the connection's options: a connect timeout, TCP keepalives and a user
// timeout, and the session settings the statements rely on.
void SetUpPostgresConnection(const ConnectionFields& fields, const std::string& catalog,
                             QSqlDatabase& db);

// How the server left an open connection: not at all (or not a PostgreSQL one), while it
// was idle, or inside a transaction, whose statements the server has rolled back.
enum class PostgresLoss { None, Idle, InTransaction };
// Whether the server has ended the connection of db (a restart, an administrator, a
// keepalive that went unanswered), found without sending anything; so no statement is
// lost to a connection that is already gone.
PostgresLoss PostgresConnectionLoss(const QSqlDatabase& db);

// How long one round trip with the server may wait for its answer. A stopped server process
// still has its kernel acknowledge every byte, so neither the keepalives nor the user
// timeout end the wait; at this limit the connection is closed (a cancel request would wait
// on the same server). The tests shorten it.
inline constexpr std::chrono::milliseconds kPostgresAnswerLimit{60000};
std::chrono::milliseconds& PostgresAnswerLimit();

// The error of a round trip that passed the limit, and of a COMMIT that did: whether the
// server saved that transaction is not known.
inline constexpr const char* kPostgresNoAnswerMessage =
    "データベースサーバーが時間内に応答しなかったため、接続を閉じました。";
inline constexpr const char* kPostgresCommitUnknownMessage =
    "データベースサーバーがコミットに時間内に応答しなかったため、接続を閉じました。"
    "更新が保存されたかどうかは分かりません。";
// The error of a round trip whose connection broke before the answer came (reset, or closed
// without the server's word), and of a COMMIT whose connection did so while the server cannot
// be asked how it ended.
inline constexpr const char* kPostgresLineLostMessage =
    "データベースサーバーとの接続が切れました。";
inline constexpr const char* kPostgresCommitLostMessage =
    "コミットの途中でデータベースサーバーとの接続が切れました。"
    "更新が保存されたかどうかは分かりません。";
// A connection that never reached a server that could answer it: refused, no answer in time,
// no route, a name not found.
inline constexpr const char* kPostgresUnreachableMessage =
    "データベースサーバーに接続できませんでした。";

// Why a connection could not be opened, from the driver's text of it: a server that answered
// and refused it (a wrong password, a missing catalog, no free slot) in its own words, any
// other failure in the program's (kPostgresUnreachableMessage).
std::string PostgresOpenFailureWords(const std::string& driverText);

// One answer limit for a statement and whatever travels beside it (the session check on the
// user catalog's connection): while one lives on this thread, every answer awaited shares the
// deadline of the limit counted from began, when the first of them was sent, until the
// statement's connection has answered, so that a silent network holds the statement no longer
// than the limit. Each statement that follows in the same batch gets a limit of its own,
// counted from the answer before it. Nothing on a connection other than PostgreSQL's. Not to
// live across a message box.
class PostgresAnswerDeadline {
  public:
    PostgresAnswerDeadline(std::chrono::steady_clock::time_point began, PGconn* statement);
    ~PostgresAnswerDeadline();
    PostgresAnswerDeadline(const PostgresAnswerDeadline&) = delete;
    PostgresAnswerDeadline& operator=(const PostgresAnswerDeadline&) = delete;

  private:
    bool owner_;
};

// The libpq handle of an open connection, or nullptr when it is not a PostgreSQL one.
PGconn* PostgresHandle(const QSqlDatabase& db);
// Whether the connection is inside a transaction that has had no error.
bool PostgresInTransaction(PGconn* handle);
// Whether a statement that failed with error on the connection was sent and got no answer,
// so that the server may still have carried it out: the answer limit passed, the connection
// broke, or the server ended the session (a shut-down, an administrator) while it ran.
bool PostgresAnswerLost(PGconn* handle, const std::string& error);

// Drops what is kept prepared on db's handle: before the connection closes.
void ForgetPostgresStatements(const QSqlDatabase& db);

// One statement with its parameters bound in order to the "?" markers, sent when the call
// is made; its answer is awaited (within the answer limit) when it is received. Two calls on
// two connections made before either is received cost one round trip. A call never received
// reads and drops its answer, leaving the connection ready.
// Text answers serve every read; a read whose fields are all taken as numbers may ask for
// the binary form, which saves writing and reading a text per value.
enum class PostgresAnswer { Text, Binary };
// Whether a statement inside a transaction whose id the server has not named yet takes the
// question of that id along, in its own round trip: the id is then known when the COMMIT is
// due (CommitOnPostgres), which needs no round trip of its own for it. The statement's answer
// counts as come only once the id's has come too.
enum class TransactionIdBeside { No, UntilKnown };
class PostgresCall {
  public:
    PostgresCall(PGconn* handle, std::string statement, const std::vector<FieldValue>& parameters,
                 PostgresAnswer form = PostgresAnswer::Text,
                 TransactionIdBeside id = TransactionIdBeside::No);
    ~PostgresCall();
    PostgresCall(const PostgresCall&) = delete;
    PostgresCall& operator=(const PostgresCall&) = delete;

    // The answer's rows into recordset when one is asked for. False with the server's
    // message in error.
    bool Receive(RecordsetPtr* recordset, std::string& error);
    // The same for a statement whose fields are all read as numbers, in either form.
    bool ReceiveNumbers(NumberRows& rows, std::string& error);

  private:
    using Result = PGresult*;
    Result Answer(std::string& error);

    PGconn* handle_;
    std::string statement_;
    std::string unprepared_;  // the server's message when preparing the statement failed
    bool sent_ = false;
    bool received_ = false;
    bool pipeline_ = false;  // the statement went in a pipeline of its own
    bool idAsked_ = false;   // the transaction's id was asked after it
    uint64_t idAsOf_ = 0;    // the connection's statements sent, this one the last
};

// Statements to one connection sent in pipeline mode: all of them go out before any answer
// is awaited, and then the answers are read in order, each within the answer limit. The
// server skips what follows a failing statement. Inside a transaction whose id the server has
// not named yet, the question of it follows them (TransactionIdBeside). The connection leaves
// pipeline mode before this returns, so the next statement (BEGIN and COMMIT included) finds it
// as before.
// between runs once everything is sent, before the first answer is awaited. Returns how
// many statements succeeded before the first failure, whose message goes into error. With
// answers, each statement's rows are read as numbers into the answer of its place.
size_t RunPipelineOnPostgres(PGconn* handle, const std::vector<BoundStatement>& statements,
                             std::string& error, const std::function<void()>& between,
                             std::vector<NumberRows>* answers = nullptr);

// Whether the server refused a connection for want of a free slot, which one of the
// connections the program holds idle may give back; any other refusal (a wrong password, a
// missing catalog, a host or user the server does not let in) no slot would cure.
bool PostgresRefusedForSlots(std::string_view error);

// Runs COMMIT on a connection inside a transaction once the server has told the transaction's
// id: commit receives it (its catalog is left as given), so that a COMMIT that gets no answer
// can always be asked after on another connection. The id came with the transaction's
// statements (TransactionIdBeside); when a statement has gone since without the question of
// it, it is asked first, in a round trip of its own. A question that gets no answer leaves the
// COMMIT unsent (sent false): the transaction goes with its connection. False with the server's
// message in error, as RunOnPostgres gives it.
bool CommitOnPostgres(PGconn* handle, UnsureCommit& commit, std::string& error, bool& sent);

// The id of the transaction that a server process runs now, asked on another connection to the
// same server: "" when the process runs none that has one, or is gone; nothing when the server
// could not be asked.
std::optional<std::string> PostgresRunningTransaction(PGconn* handle, int backendPid);

// How the server says a transaction ended, asked on a connection of the same server: not known
// while it cannot be asked, forgotten when it can no longer tell, never held when its history
// has no such transaction yet (a server restored from an earlier copy: the id is in its future).
enum class PostgresTransactionEnd { Committed, Aborted, Running, NotKnown, Forgotten, NeverHeld };
PostgresTransactionEnd PostgresTransactionStatus(PGconn* handle, const std::string& transactionId);

// Whether error, as this thread last read it from the server, says the server ended the
// statement's transaction to break a deadlock with another one.
bool PostgresDeadlock(const std::string& error);

// Runs one statement with its parameters bound in order to the "?" markers; the rows go
// into recordset when one is asked for. False with the server's message in error.
bool RunOnPostgres(PGconn* handle, const std::string& statement,
                   const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                   std::string& error);
