// The transaction guard, which every write of more than one statement passes, with the steps
// it runs, the retry of a transaction that the engine ended for a deadlock, and the writes kept
// to be sent together.
#include <sqlite3.h>

#include <QSqlDatabase>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/database_road.h"
#include "foundation/postgres_driver.h"
#include "foundation/round_trips.h"
#include "foundation/sqlite_driver.h"
#include "platform/message_box.h"

namespace {
thread_local DeadlockRetry* deadlockRetry = nullptr;
}  // namespace

DeadlockRetry* DeadlockRetryAccess::Covering(const CatalogConnection& connection) {
    DeadlockRetry* retry = deadlockRetry;
    if (!retry || retry->connection_.ConnectionString != connection.ConnectionString ||
        !InOwnTransaction(connection.ConnectionString))
        return nullptr;
    return retry;
}

void DeadlockRetryAccess::Ran(DeadlockRetry& retry, const BoundStatement& statement) {
    retry.ran_.push_back(statement);
}

bool DeadlockRetryAccess::BeginAgain(DeadlockRetry& retry, QSqlDatabase& db, std::string& error) {
    if (retry.retried_) return false;
    retry.retried_ = true;
    std::string failure;
    if (!RunOnOpenConnection(db, "ROLLBACK", {}, nullptr, failure) ||
        !RunOnOpenConnection(db, "BEGIN", {}, nullptr, failure))
        return false;
    size_t ran = 0;
    if (PGconn* handle = PostgresHandle(db)) {
        CountRoundTrip();
        ran = RunPipelineOnPostgres(handle, retry.ran_, failure, nullptr);
    } else {
        while (ran < retry.ran_.size() &&
               RunOnOpenConnection(db, retry.ran_[ran].Text, retry.ran_[ran].Parameters, nullptr,
                                   failure))
            ++ran;
    }
    if (ran == retry.ran_.size()) return true;
    error = failure;
    return false;
}

bool DeadlockEnded(QSqlDatabase& db, const std::string& error) {
    if (sqlite3* handle = SqliteHandle(db))
        return (sqlite3_extended_errcode(handle) & 0xff) == SQLITE_BUSY &&
               !sqlite3_get_autocommit(handle);
    return PostgresDeadlock(error);
}

DeadlockRetry::DeadlockRetry(const CatalogConnection& connection)
    : connection_(connection), previous_(deadlockRetry) {
    deadlockRetry = this;
}

DeadlockRetry::~DeadlockRetry() {
    deadlockRetry = previous_;
}

void DeadlockRetry::Committed() {
    ran_.clear();
    retried_ = false;
}

thread_local DeferredWrites* deferredWrites = nullptr;

DeferredWrites::Keeping::Keeping(DeferredWrites& writes) : previous_(deferredWrites) {
    deferredWrites = &writes;
}

DeferredWrites::Keeping::~Keeping() {
    deferredWrites = previous_;
}

bool DeferredWrites::Keep(const CatalogConnection& connection, const std::string& statement,
                          const std::vector<FieldValue>& parameters) {
    if (connection.ConnectionString != connection_.ConnectionString || IsRead(statement) ||
        !InOwnTransaction(connection.ConnectionString))
        return false;
    kept_.push_back({statement, parameters});
    return true;
}

size_t DeferredWrites::KeepRead(BoundStatement read) {
    answersWanted_ = true;
    kept_.push_back(std::move(read));
    return kept_.size() - 1;
}

BatchResult DeferredWrites::Send() {
    std::vector<BoundStatement> statements = std::move(kept_);
    kept_.clear();
    const bool answers = std::exchange(answersWanted_, false);
    if (statements.empty()) return {};
    return ExecuteBatch(connection_, std::move(statements), answers);
}

// A transaction statement, run on the connection's handle like any other: on PostgreSQL its
// wait for the answer is bounded too, and SQLite's failures read as its statements' do.
struct TransactionStep {
    const char* Text;
};

constexpr TransactionStep kBegin{"BEGIN"};
constexpr TransactionStep kCommit{"COMMIT"};
constexpr TransactionStep kRollback{"ROLLBACK"};

// unsure, when given, is a COMMIT's: the COMMIT leaves only once the transaction's id is known
// (learnt with the transaction's statements, or else asked first), and after a failed COMMIT
// that the server was sent and never answered (the answer limit passed, or the connection broke
// while the answer was awaited) it holds that id and the failure's words, left untold for the
// caller, who settles it first. A question of the id that got no answer sent no COMMIT: the
// transaction went with its connection, told as any statement's loss is, and its owner rolls
// back.
static bool RunTransactionStep(const CatalogConnection& connection, const TransactionStep& step,
                               std::optional<UnansweredCommit>* unsure = nullptr) {
    const std::string& name = connection.ConnectionString;
    SettleReadAhead(name);
    if (&step == &kRollback && ForgetLostTransaction(name)) return true;
    QSqlDatabase db;
    std::string error;
    if (!OpenQtConnection(name, db, error)) {
        TellFailure(name, error);
        return false;
    }
    bool done = false;
    CountRoundTrip();
    if (PGconn* handle = PostgresHandle(db); handle && unsure) {
        UnsureCommit commit;
        commit.ConnectionString = name;
        bool sent = true;
        done = CommitOnPostgres(handle, commit, error, sent);
        if (!sent) {
            TellFailure(name, error);
            return false;
        }
        if (!done && PostgresAnswerLost(handle, error)) {
            MarkTransaction(name, false);
            *unsure = UnansweredCommit{commit, error};
            return false;
        }
    } else if (handle) {
        done = RunOnPostgres(handle, step.Text, {}, nullptr, error);
        // A ROLLBACK whose connection went meanwhile: the server rolls the transaction back as
        // the session ends. One that got no answer in time is told: the server may be stopped.
        if (!done && &step == &kRollback && error != kPostgresNoAnswerMessage &&
            PostgresAnswerLost(handle, error))
            done = true;
    } else if (sqlite3* handle = SqliteHandle(db)) {
        // A failed COMMIT that SQLite answered by rolling back by itself leaves nothing to
        // roll back, and nothing to say about it.
        if (&step == &kRollback && sqlite3_get_autocommit(handle)) {
            MarkTransaction(name, false);
            return true;
        }
        done = sqlite3_exec(handle, step.Text, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!done) error = SqliteErrorText(handle);
    } else {
        error = kNoEngineHandle;
    }
    // A COMMIT or ROLLBACK that reached the server ends the transaction whatever it answered.
    MarkTransaction(name, &step == &kBegin && done);
    if (done) return true;
    TellFailure(name, error);
    return false;
}

bool BeginTrans(const CatalogConnection& connection) {
    return RunTransactionStep(connection, kBegin);
}
bool CommitTrans(const CatalogConnection& connection) {
    return RunTransactionStep(connection, kCommit);
}
bool RollbackTrans(const CatalogConnection& connection) {
    return RunTransactionStep(connection, kRollback);
}

TransactionGuard::TransactionGuard(const CatalogConnection& catalog, IssueScope scope)
    : TransactionGuard(std::vector<const CatalogConnection*>{&catalog}, std::move(scope)) {}

TransactionGuard::TransactionGuard(const std::vector<const CatalogConnection*>& catalogs,
                                   IssueScope scope)
    : scope_(std::move(scope)) {
    catalogs_.reserve(catalogs.size());
    for (const CatalogConnection* catalog : catalogs) catalogs_.push_back({*catalog, false});
    for (const Open& open : catalogs_) SettleKeptCommits(open.Catalog.ConnectionString);
    // What this write would change may already be stored, or not: it waits until the server
    // can tell.
    if (std::any_of(catalogs_.begin(), catalogs_.end(), [&](const Open& open) {
            return KeptCommitMeets(open.Catalog.ConnectionString, scope_);
        })) {
        waitsForUnsure_ = true;
        MsgWarn(kUnsureWriteMessage);
        return;
    }
    for (Open& open : catalogs_) {
        if (!BeginTrans(open.Catalog)) {
            Rollback();
            return;
        }
        open.InTransaction = true;
    }
    began_ = !catalogs_.empty();
}

TransactionGuard::~TransactionGuard() {
    Rollback();
}

bool TransactionGuard::IsOpen() const {
    return began_ && std::all_of(catalogs_.begin(), catalogs_.end(),
                                 [](const Open& open) { return open.InTransaction; });
}

bool TransactionGuard::Commit(const std::vector<const CatalogConnection*>& order) {
    if (!IsOpen()) return false;
    // The catalogs the order names first, then the rest in begin order.
    std::vector<Open*> sequence;
    for (const CatalogConnection* catalog : order)
        for (Open& open : catalogs_)
            if (open.Catalog.ConnectionString == catalog->ConnectionString)
                sequence.push_back(&open);
    for (Open& open : catalogs_)
        if (std::find(sequence.begin(), sequence.end(), &open) == sequence.end())
            sequence.push_back(&open);
    for (Open* open : sequence) {
        if (!open->InTransaction) continue;
        std::optional<UnansweredCommit> unsure;
        const bool committed = RunTransactionStep(open->Catalog, kCommit, &unsure) ||
                               (unsure && SettleUnansweredCommit(*unsure));
        if (!committed) {
            // A COMMIT that reached a server ended the transaction there, however it ended: no
            // ROLLBACK follows it. Only SQLite keeps a transaction open after a failed COMMIT.
            const std::string& name = open->Catalog.ConnectionString;
            open->InTransaction = InOwnTransaction(name) || EngineOf(name) == SqlEngine::Sqlite;
            Rollback();
            return false;
        }
        open->InTransaction = false;
    }
    began_ = false;
    return true;
}

void TransactionGuard::Rollback() {
    for (Open& open : catalogs_) {
        if (!open.InTransaction) continue;
        open.InTransaction = false;
        RollbackTrans(open.Catalog);
    }
    began_ = false;
}
