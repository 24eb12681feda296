// Running a statement on its engine: the steps around every statement of the road (the session
// check, the catalog's connection, the rewrites, a failure told), one at a time or a batch.
#include <sqlite3.h>

#include <QSqlDatabase>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/database_road.h"
#include "foundation/error_texts.h"
#include "foundation/postgres_driver.h"
#include "foundation/round_trips.h"
#include "foundation/sqlite_driver.h"
#include "platform/ascii_text.h"
#include "platform/message_box.h"

namespace {
std::atomic<uint64_t> roundTrips{0};
}  // namespace

void CountRoundTrip() {
    roundTrips.fetch_add(1, std::memory_order_relaxed);
}

uint64_t RoundTripCount() {
    return roundTrips.load(std::memory_order_relaxed);
}

namespace {

// Statements run on the connection's own engine handle (QSqlDriver::handle): every row is
// fetched straight into the recordset without a QVariant per value, which keeps a bar
// load close to the cost of a bare read. The connection and its options stay Qt's.
// A text with a NUL is refused before either engine sees it: PostgreSQL would cut it at
// the NUL and store the rest as the whole value. Inside a transaction a statement takes the
// question of the transaction's id along until the server has named one, so that the COMMIT
// finds it known without a round trip of its own.
template <typename OnSqlite, typename OnPostgres>
bool RunOnEngine(QSqlDatabase& db, const std::vector<FieldValue>& parameters, std::string& error,
                 OnSqlite onSqlite, OnPostgres onPostgres) {
    for (const FieldValue& parameter : parameters) {
        const auto* text = std::get_if<std::string>(&parameter);
        if (text && text->find('\0') != std::string::npos) {
            error = kErrNulInText;
            return false;
        }
    }
    CountRoundTrip();
    if (sqlite3* handle = SqliteHandle(db)) return onSqlite(handle);
    if (PGconn* handle = PostgresHandle(db)) return onPostgres(handle);
    error = kNoEngineHandle;
    return false;
}

}  // namespace

bool RunOnOpenConnection(QSqlDatabase& db, const std::string& statement,
                         const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                         std::string& error, WhileAnswering between) {
    return RunOnEngine(
        db, parameters, error,
        [&](sqlite3* handle) {
            return RunOnSqlite(handle, statement, parameters, recordset, error);
        },
        [&](PGconn* handle) {
            PostgresCall call(handle, statement, parameters, PostgresAnswer::Text,
                              TransactionIdBeside::UntilKnown);
            if (between) (*between)();
            return call.Receive(recordset, error);
        });
}

namespace {

bool ReadNumbersOnOpenConnection(QSqlDatabase& db, const std::string& statement,
                                 const std::vector<FieldValue>& parameters, NumberRows& rows,
                                 std::string& error, WhileAnswering between) {
    return RunOnEngine(
        db, parameters, error,
        [&](sqlite3* handle) {
            return ReadNumbersOnSqlite(handle, statement, parameters, rows, error);
        },
        [&](PGconn* handle) {
            PostgresCall call(handle, statement, parameters, PostgresAnswer::Binary,
                              TransactionIdBeside::UntilKnown);
            if (between) (*between)();
            return call.ReceiveNumbers(rows, error);
        });
}

}  // namespace

bool IsRead(const std::string& statement) {
    const size_t first = statement.find_first_not_of(" \t\r\n(");
    return first != std::string::npos &&
           StartsWithAsciiNoCase(std::string_view(statement).substr(first), "SELECT");
}

void RewriteStatement(std::string& statement) {
    if (statement.find("DELETE *") != std::string::npos) std::erase(statement, '*');
    for (size_t at = 0; (at = statement.find("\"\"", at)) != std::string::npos; at += 2)
        statement.replace(at, 2, "''");
}

void TellFailure(std::string_view connectionString, const std::string& error) {
    const bool kept = ThreadKeepsMessages();
    if (TransactionLossTold(connectionString, !kept)) return;
    if (ServerLossTold() && EngineOf(connectionString) == SqlEngine::Postgres) return;
    const bool lost =
        error != kPostgresNoAnswerMessage && TransactionConnectionLost(connectionString);
    MsgWarn(lost ? kTransactionLostMessage : error);
    // A server that cannot be reached is told once too: what the program does right after
    // (a session check, a list read again) would meet it again.
    if ((lost || error == kPostgresUnreachableMessage) && !kept) NoteServerLossTold();
}

namespace {

// Whether a statement found its catalog's transaction gone before it was sent: its connection
// lost, or the transaction rolled back by the engine itself.
bool TransactionGone(const std::string& error) {
    return error == kTransactionLostMessage || error == kTransactionEndedMessage;
}

// The steps of every statement around its run: the ownership check, the catalog's
// connection, the rewrites; a failure goes through MsgWarn. run(db, error) runs the
// rewritten statement on the open connection.
template <typename Run>
bool RunStatement(const CatalogConnection& connection, std::string& statement, Run run) {
    SettleReadAhead(connection.ConnectionString);
    std::string error;
    QSqlDatabase db;
    bool open = OpenQtConnection(connection.ConnectionString, db, error);
    // The write it belongs to has failed: nothing more is asked of the server, the session
    // check included, whose failure against a server that is gone would be told again.
    if (!open && TransactionGone(error)) {
        TellFailure(connection.ConnectionString, error);
        return false;
    }
    std::optional<SessionCheckBeside> beside;
    if (open && !workerReading) beside.emplace(db, statement);
    if (!workerReading &&
        !CheckSessionBeside(beside ? &*beside : nullptr, connection.ConnectionString))
        return false;
    // A catalog the server refused for want of a free slot may get one once the check has
    // passed: the user catalog's connection can go until the next check.
    if (!open && !workerReading)
        open = OpenAfterSessionCheck(connection.ConnectionString, db, error);
    // The statement is rewritten only once its catalog is reached, so after a failed
    // connection the caller still holds the text it wrote.
    if (!open || !JoinReading(connection, db, error)) {
        TellFailure(connection.ConnectionString, error);
        return false;
    }
    RewriteStatement(statement);
    const bool checkBeside = beside && beside->Sent();
    const std::function<void()> receive = [&] { beside->Receive(); };
    bool ran = false;
    {
        // The check beside the statement and the statement itself get one answer limit
        // between them, counted from the check's sending: a network gone silent holds the
        // pair no longer than the limit.
        const PostgresAnswerDeadline oneLimit(
            checkBeside ? beside->SentAt() : std::chrono::steady_clock::now(), PostgresHandle(db));
        ran = run(db, error, checkBeside ? &receive : nullptr);
    }
    // A statement whose transaction lost its connection meanwhile is told as that loss alone:
    // the check beside it, which a stopped server fails too, is not judged.
    if (!ran && checkBeside && TransactionConnectionLost(connection.ConnectionString)) {
        TellFailure(connection.ConnectionString, error);
        return false;
    }
    // A statement refused before it was sent leaves the check's answer still to read. A
    // failed check has told the user why, and the statement's own answer is dropped.
    if (checkBeside && !beside->Passed()) return false;
    if (!ran)
        ran = RanAfterDeadlock(connection, statement, db, error,
                               [&] { return run(db, error, nullptr); });
    if (ran) return true;
    TellFailure(connection.ConnectionString, error);
    return false;
}

}  // namespace

bool RunCatalogSql(std::string_view connectionString, const std::string& statement,
                   const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                   std::string& error) {
    SettleReadAhead(connectionString);
    QSqlDatabase db;
    if (!OpenQtConnection(connectionString, db, error)) return false;
    return RunOnOpenConnection(db, statement, parameters, recordset, error);
}

BatchResult ExecuteBatch(const CatalogConnection& connection,
                         std::vector<BoundStatement> statements, bool answers) {
    BatchResult result;
    if (statements.empty()) return result;
    for (BoundStatement& statement : statements) RewriteStatement(statement.Text);
    std::vector<NumberRows>* const rows = answers ? &result.Answers : nullptr;
    const auto runOn = [&](QSqlDatabase& db, WhileAnswering between) {
        result.Succeeded = 0;
        if (PGconn* handle = PostgresHandle(db); handle && PostgresInTransaction(handle)) {
            CountRoundTrip();
            result.Succeeded = RunPipelineOnPostgres(handle, statements, result.Error,
                                                     between ? *between : nullptr, rows);
            return result.Succeeded == statements.size();
        }
        if (between) (*between)();
        if (rows) rows->assign(statements.size(), NumberRows{});
        const auto run = [&](const BoundStatement& statement, size_t at) {
            if (rows && IsRead(statement.Text))
                return ReadNumbersOnOpenConnection(db, statement.Text, statement.Parameters,
                                                   (*rows)[at], result.Error, nullptr);
            return RunOnOpenConnection(db, statement.Text, statement.Parameters, nullptr,
                                       result.Error);
        };
        while (result.Succeeded < statements.size() &&
               run(statements[result.Succeeded], result.Succeeded))
            ++result.Succeeded;
        return result.Succeeded == statements.size();
    };
    // The batch passes the road as its first statement: a write, so on PostgreSQL the check
    // travels beside it only inside a transaction.
    std::string first = statements.front().Text;
    const bool reached = RunStatement(
        connection, first, [&](QSqlDatabase& db, std::string& error, WhileAnswering between) {
            if (!runOn(db, between))
                RanAfterDeadlock(connection, first, db, result.Error,
                                 [&] { return runOn(db, nullptr); });
            if (DeadlockRetry* retry = DeadlockRetryAccess::Covering(connection))
                for (size_t i = 0; i < result.Succeeded; ++i)
                    DeadlockRetryAccess::Ran(*retry, statements[i]);
            // A failing statement is the caller's to show, but for the loss of the
            // transaction's connection, which took every statement with it: told as such.
            if (result.Succeeded < statements.size() &&
                TransactionConnectionLost(connection.ConnectionString)) {
                error = kTransactionLostMessage;
                return false;
            }
            return true;
        });
    if (!reached)
        result.End = BatchEnd::Refused;
    else if (result.Succeeded < statements.size())
        result.End = BatchEnd::StatementFailed;
    return result;
}

bool ExecuteSql(const CatalogConnection& connection, std::string& statement,
                RecordsetPtr& recordset, const std::vector<FieldValue>& parameters) {
    if (deferredWrites && deferredWrites->Keep(connection, statement, parameters)) {
        recordset = std::make_shared<Recordset>();
        return true;
    }
    RecordsetPtr result;
    if (!RunStatement(connection, statement,
                      [&](QSqlDatabase& db, std::string& error, WhileAnswering between) {
                          return RunOnOpenConnection(db, statement, parameters, &result, error,
                                                     between);
                      }))
        return false;
    if (DeadlockRetry* retry = DeadlockRetryAccess::Covering(connection);
        retry && !IsRead(statement))
        DeadlockRetryAccess::Ran(*retry, {statement, parameters});
    recordset = std::move(result);
    return true;
}

bool ExecuteNumberSql(const CatalogConnection& connection, std::string& statement, NumberRows& rows,
                      const std::vector<FieldValue>& parameters) {
    if (const NumberRows* kept =
            workerReading ? nullptr
                          : KeptRead(connection.ConnectionString, statement, parameters)) {
        // Answered already: the statement only passes its session check, and its catalog's
        // connection, which the server may have no slot for now, is not asked for.
        if (!CheckSession()) {
            rows.Reset(0);
            return false;
        }
        rows = *kept;
        return true;
    }
    std::optional<AheadAnswer> ahead;
    if (!readsAhead.empty()) {
        std::string text = statement;
        RewriteStatement(text);
        ahead = TakeReadAhead(connection.ConnectionString, text, parameters);
    }
    bool read = false;
    if (ahead) {
        // Answered already: the statement only passes its session check, and a failed read
        // ahead is told as its own failure would be.
        read = RunStatement(connection, statement,
                            [&](QSqlDatabase&, std::string& error, WhileAnswering between) {
                                if (between) (*between)();
                                if (!ahead->Read) {
                                    error = ahead->Error;
                                    return false;
                                }
                                rows = std::move(ahead->Rows);
                                return true;
                            });
    } else {
        read = RunStatement(connection, statement,
                            [&](QSqlDatabase& db, std::string& error, WhileAnswering between) {
                                return ReadNumbersOnOpenConnection(db, statement, parameters, rows,
                                                                   error, between);
                            });
    }
    // A read whose session check failed gives no rows, though its answer came.
    if (!read) rows.Reset(0);
    return read;
}
