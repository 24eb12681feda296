#include "foundation/database.h"

#include <sqlite3.h>
#include <strings.h>

#include <QSqlDatabase>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/connection_string.h"
#include "foundation/error_texts.h"
#include "foundation/postgres_driver.h"
#include "foundation/round_trips.h"
#include "foundation/sql_builders.h"
#include "foundation/sqlite_driver.h"
#include "platform/message_box.h"

namespace {
std::atomic<uint64_t> roundTrips{0};
}  // namespace

void CountRoundTrip() {
    roundTrips.fetch_add(1, std::memory_order_relaxed);
}

namespace {

constexpr const char* kNoEngineHandle = "the database driver gives no engine handle";

// The reading of a worker thread while its ThreadReadConnections lives; none on the main
// thread, whose reading is the shared record's.
thread_local CatalogReadingState* workerReading = nullptr;

CatalogReadingState& ThisThreadReading() {
    return workerReading ? *workerReading : Database().Reading;
}

// Statements run on the connection's own engine handle (QSqlDriver::handle): every row is
// fetched straight into the recordset without a QVariant per value, which keeps a bar
// load close to the cost of a bare read. The connection and its options stay Qt's.
// A text with a NUL is refused before either engine sees it: PostgreSQL would cut it at
// the NUL and store the rest as the whole value.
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

// What runs between sending a statement and awaiting its answer: the session check's
// answer, when the check went out beside the statement.
using WhileAnswering = const std::function<void()>*;

bool RunOnOpenConnection(QSqlDatabase& db, const std::string& statement,
                         const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                         std::string& error, WhileAnswering between = nullptr) {
    return RunOnEngine(
        db, parameters, error,
        [&](sqlite3* handle) {
            return RunOnSqlite(handle, statement, parameters, recordset, error);
        },
        [&](PGconn* handle) {
            PostgresCall call(handle, statement, parameters);
            if (between) (*between)();
            return call.Receive(recordset, error);
        });
}

bool ReadNumbersOnOpenConnection(QSqlDatabase& db, const std::string& statement,
                                 const std::vector<FieldValue>& parameters, NumberRows& rows,
                                 std::string& error, WhileAnswering between) {
    return RunOnEngine(
        db, parameters, error,
        [&](sqlite3* handle) {
            return ReadNumbersOnSqlite(handle, statement, parameters, rows, error);
        },
        [&](PGconn* handle) {
            PostgresCall call(handle, statement, parameters, PostgresAnswer::Binary);
            if (between) (*between)();
            return call.ReceiveNumbers(rows, error);
        });
}

bool IsRead(const std::string& statement) {
    const size_t first = statement.find_first_not_of(" \t\r\n(");
    return first != std::string::npos && strncasecmp(statement.c_str() + first, "SELECT", 6) == 0;
}

// The session check sent beside the statement it guards, on PostgreSQL, when the statement's
// catalog has a connection of its own: both requests are on the wire before either answer
// is awaited, so the pair costs one wait. A read goes this way, its answer dropped when the
// check fails; a write only inside a transaction, which the caller rolls back on the failure
// (and the server rolls back when the program ends for a lost session).
class SessionCheckBeside {
  public:
    SessionCheckBeside(QSqlDatabase& db, const std::string& statement) {
        PGconn* handle = PostgresHandle(db);
        if (handle && (IsRead(statement) || PostgresInTransaction(handle))) statement_ = handle;
    }

    bool Send(const std::string& check, const std::vector<FieldValue>& parameters,
              SessionJudge judge) {
        if (!statement_ || call_) return false;
        std::string error;
        if (!OpenQtConnection(UserConnectionString(), user_, error)) return false;
        PGconn* user = PostgresHandle(user_);
        if (!user || user == statement_) return false;
        call_.emplace(user, check, parameters);
        judge_ = std::move(judge);
        return true;
    }
    bool Sent() const { return call_.has_value(); }
    // Awaits the check's answer, the first time it is asked, without judging it yet.
    void Receive() {
        if (std::exchange(received_, true)) return;
        reached_ = call_->Receive(&row_, error_);
    }
    // Judges the check's answer, the first time it is asked; true when the session is still
    // this PC's.
    bool Passed() {
        if (judged_) return passed_;
        Receive();
        judged_ = true;
        passed_ = judge_(reached_, error_, row_);
        return passed_;
    }

  private:
    PGconn* statement_ = nullptr;
    QSqlDatabase user_;
    std::optional<PostgresCall> call_;
    SessionJudge judge_;
    bool received_ = false;
    bool reached_ = false;
    RecordsetPtr row_;
    std::string error_;
    bool judged_ = false;
    bool passed_ = false;
};

// The statement whose session check is running now, when it can carry the check.
thread_local SessionCheckBeside* checkOffer = nullptr;
// The catalog of the statement whose session check is running: the check asks for the user
// catalog's connection while the statement's own is open and about to be used.
thread_local const std::string* checkingFor = nullptr;
// While a statement that has passed its session check asks for its catalog again: the user
// catalog's connection is not needed until the next check, which opens it again.
thread_local bool sessionCheckPassed = false;

// The session check before a statement on a catalog, offered the chance to travel beside it.
bool CheckSessionBeside(SessionCheckBeside* beside, const std::string& catalog) {
    struct Offer {
        Offer(SessionCheckBeside* beside, const std::string& catalog) {
            checkOffer = beside;
            checkingFor = &catalog;
        }
        ~Offer() {
            checkOffer = nullptr;
            checkingFor = nullptr;
        }
    } offer(beside, catalog);
    return CheckSession();
}

// The connection of a statement that passed its session check, after the server refused it:
// the user catalog's connection may go for it now.
bool OpenAfterSessionCheck(const std::string& connectionString, QSqlDatabase& db,
                           std::string& error) {
    if (EngineOf(connectionString) != SqlEngine::Postgres) return false;
    sessionCheckPassed = true;
    error.clear();
    const bool open = OpenQtConnection(connectionString, db, error);
    sessionCheckPassed = false;
    return open;
}

// The rewrites callers rely on: "DELETE * FROM" loses its asterisks, and "" is how
// callers write the SQL empty text.
void RewriteStatement(std::string& statement) {
    if (statement.find("DELETE *") != std::string::npos) std::erase(statement, '*');
    for (size_t at = 0; (at = statement.find("\"\"", at)) != std::string::npos; at += 2)
        statement.replace(at, 2, "''");
}

// The steps of every statement around its run: the ownership check, the catalog's
// connection, the rewrites; a failure goes through MsgWarn. run(db, error) runs the
// rewritten statement on the open connection.
// Inside a reading, a SQLite catalog in autocommit opens the read transaction that the
// reading closes.
bool JoinReading(const CatalogConnection& connection, QSqlDatabase& db, std::string& error) {
    CatalogReadingState& reading = ThisThreadReading();
    if (reading.Depth == 0) return true;
    sqlite3* handle = SqliteHandle(db);
    if (!handle || !sqlite3_get_autocommit(handle)) return true;
    CountRoundTrip();
    if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = SqliteErrorText(handle);
        return false;
    }
    reading.OpenReads.push_back(connection.ConnectionString);
    return true;
}

void EndReadTransactions(std::vector<std::string>& openReads) {
    for (const std::string& connectionString : openReads) {
        QSqlDatabase db;
        std::string error;
        if (!OpenQtConnection(connectionString, db, error)) continue;
        sqlite3* handle = SqliteHandle(db);
        if (!handle || sqlite3_get_autocommit(handle)) continue;
        // Nothing was written: ending it either way only releases the lock.
        CountRoundTrip();
        if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    openReads.clear();
}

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
thread_local std::list<ReadAhead> readsAhead;

ReadAhead* ReadAheadOn(std::string_view connectionString) {
    for (ReadAhead& ahead : readsAhead)
        if (ahead.ConnectionString == connectionString) return &ahead;
    return nullptr;
}

// Takes in the answer of the read ahead on this catalog, if one is pending: before anything
// else uses or closes its connection.
void SettleReadAhead(std::string_view connectionString) {
    ReadAhead* ahead = ReadAheadOn(connectionString);
    if (!ahead || ahead->Received) return;
    ahead->Received = true;
    AheadAnswer& answer = ahead->Answer;
    answer.Read = ahead->Call->ReceiveNumbers(answer.Rows, answer.Error);
    ahead->Call.reset();
}

void ForgetReadAhead(std::string_view connectionString) {
    SettleReadAhead(connectionString);
    readsAhead.remove_if(
        [&](const ReadAhead& ahead) { return ahead.ConnectionString == connectionString; });
}

// The answer of the read ahead when it is this statement's; nothing otherwise, and the read
// ahead is spent either way once a statement on its catalog has come.
std::optional<AheadAnswer> TakeReadAhead(const std::string& connectionString,
                                         const std::string& statement,
                                         const std::vector<FieldValue>& parameters) {
    ReadAhead* ahead = ReadAheadOn(connectionString);
    if (!ahead) return std::nullopt;
    SettleReadAhead(connectionString);
    std::optional<AheadAnswer> answer;
    if (ahead->Statement == statement && ahead->Parameters == parameters)
        answer = std::move(ahead->Answer);
    ForgetReadAhead(connectionString);
    return answer;
}

// The answers of reads kept ahead (KeepReadsAhead) on this thread: for each catalog, those of
// its last reads kept, by text and values.
thread_local std::unordered_map<std::string, std::unordered_map<std::string, NumberRows>> keptReads;

std::string KeptReadKey(const std::string& statement, const std::vector<FieldValue>& parameters) {
    std::string key = statement;
    for (const FieldValue& parameter : parameters) {
        key += '\x1f';
        key += FieldText(parameter);
    }
    return key;
}

// The kept answer of the statement; nullptr when none is kept.
const NumberRows* KeptRead(const std::string& connectionString, const std::string& statement,
                           const std::vector<FieldValue>& parameters) {
    const auto catalog = keptReads.find(connectionString);
    if (catalog == keptReads.end()) return nullptr;
    std::string text = statement;
    RewriteStatement(text);
    const auto found = catalog->second.find(KeptReadKey(text, parameters));
    return found == catalog->second.end() ? nullptr : &found->second;
}

thread_local DeadlockRetry* deadlockRetry = nullptr;

}  // namespace

struct DeadlockRetryAccess {
    // The retry of this thread, when it covers writes to the catalog.
    static DeadlockRetry* Covering(const CatalogConnection& connection) {
        DeadlockRetry* retry = deadlockRetry;
        if (!retry || retry->connection_.ConnectionString != connection.ConnectionString ||
            !InOwnTransaction(connection.ConnectionString))
            return nullptr;
        return retry;
    }
    static void Ran(DeadlockRetry& retry, const BoundStatement& statement) {
        retry.ran_.push_back(statement);
    }
    // The transaction rolled back and begun again, with its writes before the failing one run
    // again; false with the failure in error. Once for each transaction.
    static bool BeginAgain(DeadlockRetry& retry, QSqlDatabase& db, std::string& error) {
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
                   RunOnOpenConnection(db, retry.ran_[ran].Text, retry.ran_[ran].Parameters,
                                       nullptr, failure))
                ++ran;
        }
        if (ran == retry.ran_.size()) return true;
        error = failure;
        return false;
    }
};

namespace {

// Whether a write failed because its engine ended the transaction for a deadlock.
bool DeadlockEnded(QSqlDatabase& db, const std::string& error) {
    if (sqlite3* handle = SqliteHandle(db))
        return (sqlite3_extended_errcode(handle) & 0xff) == SQLITE_BUSY &&
               !sqlite3_get_autocommit(handle);
    return PostgresDeadlock(error);
}

// A write that failed because its engine ended the transaction for a deadlock, run again
// with the transaction's earlier writes when a retry covers it: true when it then ran.
template <typename Rerun>
bool RanAfterDeadlock(const CatalogConnection& connection, const std::string& statement,
                      QSqlDatabase& db, std::string& error, Rerun rerun) {
    DeadlockRetry* retry = DeadlockRetryAccess::Covering(connection);
    if (!retry || IsRead(statement) || !DeadlockEnded(db, error)) return false;
    return DeadlockRetryAccess::BeginAgain(*retry, db, error) && rerun();
}

// A statement's failure shown, but the loss of a transaction's connection once: the
// statements that its owner still sends before rolling back fail without a word. The loss is
// told in the program's words whatever the engine said of it (the server's goodbye as it
// stopped or ended the session, a broken socket), but for an answer that did not come in
// time, which says more. Once it has been told, the server's failures are that loss's. Words
// kept for later (the work of an issue computed ahead) may be dropped unseen: they do not
// count as the loss's telling.
void TellFailure(std::string_view connectionString, const std::string& error) {
    const bool kept = ThreadKeepsMessages();
    if (TransactionLossTold(connectionString, !kept)) return;
    if (ServerLossTold() && EngineOf(connectionString) == SqlEngine::Postgres) return;
    const bool lost =
        error != kPostgresNoAnswerMessage && TransactionConnectionLost(connectionString);
    MsgWarn(lost ? kTransactionLostMessage : error);
    if (lost && !kept) NoteServerLossTold();
}

// Whether a statement found its catalog's transaction gone before it was sent: its connection
// lost, or the transaction rolled back by the engine itself.
bool TransactionGone(const std::string& error) {
    return error == kTransactionLostMessage || error == kTransactionEndedMessage;
}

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
    bool ran = run(db, error, checkBeside ? &receive : nullptr);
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

const CatalogConnection* ConnectionOfTable(const std::string& table) {
    const auto& state = Database();
    if (table == kDailyTable) return &state.DailyConnection;
    if (table == kWeeklyTable) return &state.WeeklyConnection;
    if (table == kMonthlyTable) return &state.MonthlyConnection;
    return nullptr;
}

}  // namespace

CatalogReading::CatalogReading() {
    ++ThisThreadReading().Depth;
}

CatalogReading::~CatalogReading() {
    CatalogReadingState& reading = ThisThreadReading();
    if (--reading.Depth > 0) return;
    reading.SessionChecked = false;
    EndReadTransactions(reading.OpenReads);
}

bool ReadingSessionChecked() {
    const CatalogReadingState& reading = ThisThreadReading();
    return reading.Depth > 0 && reading.SessionChecked;
}

void NoteReadingSessionChecked() {
    CatalogReadingState& reading = ThisThreadReading();
    if (reading.Depth > 0) reading.SessionChecked = true;
}

ThreadReadConnections::ThreadReadConnections() {
    workerReading = &reading_;
}

ThreadReadConnections::~ThreadReadConnections() {
    EndReadTransactions(reading_.OpenReads);
    DisconnectAllCatalogs();
    workerReading = nullptr;
}

void ThreadReadConnections::EndUse() {
    EndReadTransactions(reading_.OpenReads);
    DisconnectFileCatalogs();
}

namespace {

struct KeptThread {
    std::function<void()> Job;  // set while a use runs on the thread
    bool Quit = false;
    bool Holding = false;  // idle with the connections of its last use
    bool Release = false;  // asked to let them go now
    std::thread Thread;
};

struct Pool {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::unique_ptr<KeptThread>> Threads;

    // A program that ends without closing its catalogs still ends its threads.
    ~Pool() { Stop(); }

    void Stop() {
        std::vector<std::unique_ptr<KeptThread>> ending;
        {
            const std::lock_guard lock(Mutex);
            for (auto& kept : Threads) kept->Quit = true;
            ending = std::move(Threads);
            Threads.clear();
        }
        Changed.notify_all();
        for (auto& kept : ending) kept->Thread.join();
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// How long a kept thread holds its server connections with nothing to do: long enough for a
// run started again after a change of its options, short enough that a team's programs do
// not hold a shared server's connections while their users only look at charts.
constexpr auto kIdleConnections = std::chrono::seconds(60);

void Serve(KeptThread& kept) {
    ThreadReadConnections connections;
    Pool& pool = ThePool();
    std::unique_lock lock(pool.Mutex);
    const auto given = [&] { return kept.Job || kept.Quit || kept.Release; };
    for (;;) {
        if (!kept.Holding)
            pool.Changed.wait(lock, given);
        else if (!pool.Changed.wait_for(lock, kIdleConnections, given))
            kept.Release = true;
        if (kept.Release) {
            lock.unlock();
            DisconnectAllCatalogs();
            lock.lock();
            kept.Release = false;
            kept.Holding = false;
            pool.Changed.notify_all();
            continue;
        }
        // A use given before the stop runs first, so that its caller's wait ends.
        if (!kept.Job) return;
        const std::function<void()> job = kept.Job;
        lock.unlock();
        job();
        connections.EndUse();
        const bool holding = !ConnectedCatalogs().empty();
        lock.lock();
        kept.Job = nullptr;
        kept.Holding = holding;
        pool.Changed.notify_all();
    }
}

// The kept threads with nothing to do let their connections go; true when any held some.
// Returns once they have.
bool ReleaseIdleThreads() {
    Pool& pool = ThePool();
    std::unique_lock lock(pool.Mutex);
    bool any = false;
    for (auto& kept : pool.Threads) {
        if (kept->Job || !kept->Holding) continue;
        kept->Release = true;
        any = true;
    }
    if (!any) return false;
    pool.Changed.notify_all();
    pool.Changed.wait(lock, [&] {
        return std::none_of(pool.Threads.begin(), pool.Threads.end(),
                            [](const auto& kept) { return kept->Release; });
    });
    return true;
}

// While a read is sent ahead: a read ahead is worth no other connection of the thread.
thread_local bool sendingAhead = false;

// One connection of this thread that nothing uses now let go, with the read sent ahead on it:
// none of a worker, whose connections are its whole set; never the connection of a
// transaction, nor that of the statement whose session check asks for the user catalog; nothing
// for a read sent ahead, which is worth no other connection. A price catalog's goes first; the
// user catalog's, which every statement's check needs, only for a statement whose check has
// passed, where the program has no other: a server that grants two connections then still
// serves a transaction on one catalog while another is read, the check and the read taking
// the second slot in turn.
bool LetOwnIdleConnectionGo(std::string_view asked) {
    if (workerReading || sendingAhead) return false;
    const auto idle = [](const std::string& connectionString) {
        return EngineOf(connectionString) == SqlEngine::Postgres &&
               !InOwnTransaction(connectionString);
    };
    const std::string user = UserConnectionString();
    bool userConnected = false;
    for (const std::string& connectionString : ConnectedCatalogs()) {
        userConnected = userConnected || connectionString == user;
        if (connectionString == asked || connectionString == user ||
            (checkingFor && connectionString == *checkingFor) || !idle(connectionString))
            continue;
        ForgetReadAhead(connectionString);
        DisconnectCatalog(connectionString);
        return true;
    }
    if (!userConnected || asked == user || !(sessionCheckPassed || ReadingSessionChecked()) ||
        !idle(user))
        return false;
    DisconnectCatalog(user);
    return true;
}

// A server that has no free slot for the user: the kept threads' idle connections go first,
// then this thread's own idle ones, so that no window of the program is refused a connection
// that the program itself holds idle.
bool LetIdleSlotsGo(std::string_view asked) {
    return ReleaseIdleThreads() || LetOwnIdleConnectionGo(asked);
}

const bool idleSlotsReleaseInstalled = (SetIdleSlotsRelease(&LetIdleSlotsGo), true);

}  // namespace

ReadWorkers::ReadWorkers(int threads, std::function<void()> job) : threads_(threads) {
    Pool& pool = ThePool();
    {
        const std::lock_guard lock(pool.Mutex);
        while (static_cast<int>(pool.Threads.size()) < threads) {
            auto kept = std::make_unique<KeptThread>();
            kept->Thread = std::thread(Serve, std::ref(*kept));
            pool.Threads.push_back(std::move(kept));
        }
        for (int i = 0; i < threads; ++i) pool.Threads[static_cast<size_t>(i)]->Job = job;
    }
    pool.Changed.notify_all();
}

ReadWorkers::~ReadWorkers() {
    Pool& pool = ThePool();
    std::unique_lock lock(pool.Mutex);
    pool.Changed.wait(lock, [&] {
        for (int i = 0; i < threads_ && i < static_cast<int>(pool.Threads.size()); ++i)
            if (pool.Threads[static_cast<size_t>(i)]->Job) return false;
        return true;
    });
}

void StopReadWorkers() {
    ThePool().Stop();
}

uint64_t RoundTripCount() {
    return roundTrips.load(std::memory_order_relaxed);
}

bool SendCheckBeside(const std::string& statement, const std::vector<FieldValue>& parameters,
                     SessionJudge judge) {
    return checkOffer && checkOffer->Send(statement, parameters, std::move(judge));
}

bool CheckSession() {
    // A transaction of this thread that has lost its server connection has failed: the loss
    // is told, once, and nothing more is asked of a server that may be gone, whose refusal
    // would be told again in other words. A reading whose check has passed asks nothing.
    for (const std::string& connectionString :
         ReadingSessionChecked() ? std::vector<std::string>{} : OwnTransactions()) {
        if (!TransactionConnectionLost(connectionString)) continue;
        TellFailure(connectionString, kTransactionLostMessage);
        return false;
    }
    const DatabaseState& state = Database();
    return !state.BeforeStatement || state.BeforeStatement();
}

void ResetDatabase() {
    StopReadWorkers();
    DropReadAhead();
    DisconnectAllCatalogs();
    Database() = DatabaseState{};
}

std::string PriceCatalogName(std::string_view name) {
    std::string out(name);
    for (size_t at; (at = out.find(".mdb")) != std::string::npos;) out.erase(at, 4);
    return out + "_Data";
}

std::string CatalogConnectionString(std::string_view prefix, std::string_view catalogName) {
    return std::string(prefix) + "Initial catalog=" + std::string(catalogName) + ";";
}

std::string UserConnectionString() {
    return CatalogConnectionString(Database().ConnectionPrefix, kUserCatalog);
}

bool OpenDataConnection(const std::string& catalogName, CatalogConnection& connection) {
    connection.ConnectionString =
        CatalogConnectionString(Database().ConnectionPrefix, PriceCatalogName(catalogName));
    return true;
}

bool OpenPriceDatabases() {
    auto& state = Database();
    return OpenDataConnection(kDailyCatalog, state.DailyConnection) &&
           OpenDataConnection(kWeeklyCatalog, state.WeeklyConnection) &&
           OpenDataConnection(kMonthlyCatalog, state.MonthlyConnection);
}

void ClosePriceDatabases() {
    StopReadWorkers();
    DropReadAhead();
    auto& state = Database();
    for (CatalogConnection* connection :
         {&state.DailyConnection, &state.WeeklyConnection, &state.MonthlyConnection}) {
        DisconnectCatalog(connection->ConnectionString);
        *connection = CatalogConnection{};
    }
}

SqlEngine EngineOf(std::string_view connectionString) {
    const std::string driver = ConnectionField(ParseConnectionString(connectionString), "driver");
    if (driver == kSqliteDriver) return SqlEngine::Sqlite;
    if (driver == kPostgresDriver) return SqlEngine::Postgres;
    return SqlEngine::Unknown;
}

bool RunCatalogSql(std::string_view connectionString, const std::string& statement,
                   const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                   std::string& error) {
    SettleReadAhead(connectionString);
    QSqlDatabase db;
    if (!OpenQtConnection(connectionString, db, error)) return false;
    return RunOnOpenConnection(db, statement, parameters, recordset, error);
}

namespace {
thread_local DeferredWrites* deferredWrites = nullptr;
}  // namespace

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

bool SendReadAhead(const CatalogConnection& connection, const std::string& statement,
                   const std::vector<FieldValue>& parameters) {
    if (workerReading) return false;
    std::string text = statement;
    RewriteStatement(text);
    // The same read already on its way is not sent again: a run's read of the next issue and
    // that issue's own load can both ask for it.
    if (const ReadAhead* pending = ReadAheadOn(connection.ConnectionString);
        pending && pending->Statement == text && pending->Parameters == parameters)
        return true;
    // A read ahead that no statement took is spent.
    ForgetReadAhead(connection.ConnectionString);
    QSqlDatabase db;
    std::string error;
    sendingAhead = true;
    const bool open = OpenQtConnection(connection.ConnectionString, db, error);
    sendingAhead = false;
    if (!open) return false;
    PGconn* handle = PostgresHandle(db);
    if (!handle) return false;
    ReadAhead& ahead = readsAhead.emplace_back();
    ahead.ConnectionString = connection.ConnectionString;
    ahead.Statement = text;
    ahead.Parameters = parameters;
    ahead.Call.emplace(handle, text, parameters, PostgresAnswer::Binary);
    return true;
}

void DropReadAhead() {
    while (!readsAhead.empty()) ForgetReadAhead(std::string(readsAhead.front().ConnectionString));
    keptReads.clear();
}

bool KeepReadsAhead(const CatalogConnection& connection, std::vector<BoundStatement> reads) {
    if (workerReading || reads.empty()) return false;
    for (BoundStatement& read : reads) RewriteStatement(read.Text);
    SettleReadAhead(connection.ConnectionString);
    QSqlDatabase db;
    std::string error;
    // No statement waits for the user catalog's check now: its connection may make room, and
    // the next check opens it again.
    sessionCheckPassed = true;
    const bool open = OpenQtConnection(connection.ConnectionString, db, error);
    sessionCheckPassed = false;
    PGconn* handle = open ? PostgresHandle(db) : nullptr;
    if (!handle) return false;
    std::vector<NumberRows> answers;
    CountRoundTrip();
    const size_t read = RunPipelineOnPostgres(handle, reads, error, nullptr, &answers);
    auto& kept = keptReads[connection.ConnectionString];
    kept.clear();
    for (size_t i = 0; i < read; ++i)
        kept.insert_or_assign(KeptReadKey(reads[i].Text, reads[i].Parameters),
                              std::move(answers[i]));
    return read > 0;
}

bool HoldCatalogsAtOnce(const std::vector<std::string>& catalogs) {
    std::vector<std::string> wanted = {UserConnectionString()};
    wanted.insert(wanted.end(), catalogs.begin(), catalogs.end());
    std::string error;
    // The first refusal answers: a connection the refused one made room for proves nothing.
    if (!std::all_of(wanted.begin(), wanted.end(),
                     [&](const std::string& catalog) { return ConnectCatalog(catalog, error); }))
        return false;
    const std::vector<std::string> held = ConnectedCatalogs();
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& catalog) {
        return std::find(held.begin(), held.end(), catalog) != held.end();
    });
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

bool LoadBars(const std::string& issueId, const std::string& table, int16_t orderFlag,
              RecordsetPtr& recordset) {
    const CatalogConnection* connection = ConnectionOfTable(table);
    if (!connection) return false;
    std::string statement = MakeBarsSql(issueId, table, orderFlag);
    return ExecuteSql(*connection, statement, recordset);
}

bool LoadBarNumbers(const std::string& issueId, const std::string& table, int16_t orderFlag,
                    NumberRows& rows) {
    const CatalogConnection* connection = ConnectionOfTable(table);
    if (!connection) return false;
    std::string statement = MakeBoundBarsSql(table, orderFlag);
    return ExecuteNumberSql(*connection, statement, rows, {issueId});
}

bool SendBarNumbersAhead(const std::string& issueId, const std::string& table) {
    const CatalogConnection* connection = ConnectionOfTable(table);
    return connection && SendReadAhead(*connection, MakeBoundBarsSql(table, -1), {issueId});
}

bool KeepBarNumbersAhead(const std::vector<std::string>& issueIds, const std::string& table) {
    const CatalogConnection* connection = ConnectionOfTable(table);
    if (!connection) return false;
    std::vector<BoundStatement> reads;
    reads.reserve(issueIds.size());
    for (const std::string& issueId : issueIds)
        reads.push_back({MakeBoundBarsSql(table, -1), {issueId}});
    return KeepReadsAhead(*connection, std::move(reads));
}

void CloseRecordset(RecordsetPtr& recordset) {
    if (!recordset) return;
    if (recordset->IsOpen()) recordset->Close();
    recordset.reset();
}

// A transaction statement, run on the connection's handle like any other: on PostgreSQL its
// wait for the answer is bounded too, and SQLite's failures read as its statements' do.
struct TransactionStep {
    const char* Text;
};
// A COMMIT without an answer, as its step left it: what to ask the server, and the words of
// the failure, not yet told.
struct UnansweredCommit {
    UnsureCommit Commit;
    std::string Error;
};

constexpr TransactionStep kBegin{"BEGIN"};
constexpr TransactionStep kCommit{"COMMIT"};
constexpr TransactionStep kRollback{"ROLLBACK"};

// unsure, when given, is a COMMIT's: it asks the server for the transaction's id in the same
// round trip, and after a failed COMMIT that the server was sent and never answered (the
// answer limit passed, or the connection broke while the answer was awaited) it holds that
// id and the failure's words, left untold for the caller, who settles it first.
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
        done = CommitOnPostgres(handle, commit, error);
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

// The server's word on a transaction, asked on its catalog's connection of this thread: one
// opened anew when the COMMIT's own was closed for want of an answer. A COMMIT whose id did not
// come either is asked after by its server process, which shows the id while it still runs the
// transaction; the id learnt goes into commit.
static PostgresTransactionEnd AskCommitOutcome(UnsureCommit& commit) {
    // A transaction that wrote nothing changes nothing, however its COMMIT ended.
    if (commit.IdKnown && commit.TransactionId.empty()) return PostgresTransactionEnd::Committed;
    SettleReadAhead(commit.ConnectionString);
    QSqlDatabase db;
    std::string error;
    if (!OpenQtConnection(commit.ConnectionString, db, error))
        return PostgresTransactionEnd::NotKnown;
    PGconn* handle = PostgresHandle(db);
    if (!handle) return PostgresTransactionEnd::NotKnown;
    if (!commit.IdKnown) {
        CountRoundTrip();
        const std::optional<std::string> running =
            PostgresRunningTransaction(handle, commit.BackendPid);
        if (!running) return PostgresTransactionEnd::NotKnown;
        // The process has ended the transaction, or itself: its id can no longer be learnt.
        if (running->empty()) return PostgresTransactionEnd::Forgotten;
        commit.TransactionId = *running;
        commit.IdKnown = true;
    }
    CountRoundTrip();
    return PostgresTransactionStatus(handle, commit.TransactionId);
}

static CommitOutcome OutcomeOf(PostgresTransactionEnd end) {
    if (end == PostgresTransactionEnd::Committed) return CommitOutcome::Committed;
    if (end == PostgresTransactionEnd::Aborted) return CommitOutcome::Aborted;
    if (end == PostgresTransactionEnd::Forgotten) return CommitOutcome::Forgotten;
    return CommitOutcome::Unknown;
}

bool IssueScope::Meets(const IssueScope& other) const {
    if ((Every && (other.Every || !other.Issues.empty())) || (other.Every && !Issues.empty()))
        return true;
    return std::any_of(Issues.begin(), Issues.end(), [&](const std::string& issue) {
        return std::find(other.Issues.begin(), other.Issues.end(), issue) != other.Issues.end();
    });
}

// While the kept COMMITs are asked after: a follow-up that writes does not ask again.
static thread_local bool settlingKept = false;

void SettleKeptCommits(std::string_view connectionString) {
    if (settlingKept) return;
    settlingKept = true;
    std::vector<KeptCommit>& kept = Database().UnsureCommits;
    for (size_t i = 0; i < kept.size();) {
        if (!connectionString.empty() && kept[i].Commit.ConnectionString != connectionString) {
            ++i;
            continue;
        }
        const CommitOutcome outcome = OutcomeOf(AskCommitOutcome(kept[i].Commit));
        if (outcome == CommitOutcome::Unknown) {
            ++i;
            continue;
        }
        const KeptCommit known = std::move(kept[i]);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        const std::function<void()>& followUp =
            outcome == CommitOutcome::Committed ? known.Saved : known.Refused;
        if (followUp) followUp();
    }
    settlingKept = false;
}

bool KeptCommitMeets(std::string_view connectionString, const IssueScope& scope) {
    const std::vector<KeptCommit>& kept = Database().UnsureCommits;
    return std::any_of(kept.begin(), kept.end(), [&](const KeptCommit& commit) {
        return commit.Commit.ConnectionString == connectionString && commit.Scope.Meets(scope);
    });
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

// A COMMIT that got no answer, asked after at once: on a connection that has not waited on it
// (the one it was sent on is closed), while the server is still at it, for as long again as
// the answer limit. Saved, it counts as done without a word; refused, it is told as the failure
// it is: an answer that did not come in time, or a connection lost with the transaction; still
// running or not to be asked (a server stopped), the user hears that nobody knows.
bool TransactionGuard::SettleUnansweredCommit(const UnansweredCommit& unanswered) {
    UnsureCommit commit = unanswered.Commit;
    const auto deadline = std::chrono::steady_clock::now() + PostgresAnswerLimit();
    PostgresTransactionEnd end = AskCommitOutcome(commit);
    while (end == PostgresTransactionEnd::Running && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        end = AskCommitOutcome(commit);
    }
    const CommitOutcome outcome = OutcomeOf(end);
    if (outcome == CommitOutcome::Committed) return true;
    // Refused: the server's reason is not known, only that its answer did not come in time or
    // that the connection went before it did.
    const bool timedOut = unanswered.Error == kPostgresCommitUnknownMessage;
    if (outcome == CommitOutcome::Aborted) {
        MsgWarn(timedOut ? kPostgresNoAnswerMessage : kTransactionLostMessage);
        return false;
    }
    unsure_ = commit;
    DatabaseState& database = Database();
    keptSerial_ = ++database.UnsureCommitsMade;
    database.UnsureCommits.push_back({commit, scope_, {}, {}, keptSerial_});
    MsgWarn(kPostgresCommitUnknownMessage);
    // The server may be gone: the failures that follow of this write are this one's.
    NoteServerLossTold();
    return false;
}

const UnsureCommit& TransactionGuard::Unsure() const {
    static const UnsureCommit none;
    return unsure_ ? *unsure_ : none;
}

void TransactionGuard::WhenKnown(std::function<void()> saved, std::function<void()> refused) {
    for (KeptCommit& kept : Database().UnsureCommits) {
        if (kept.Serial != keptSerial_ || keptSerial_ == 0) continue;
        kept.Saved = std::move(saved);
        kept.Refused = std::move(refused);
        return;
    }
}

CommitOutcome SettleUnsureCommit(const UnsureCommit& commit) {
    UnsureCommit asked = commit;
    return OutcomeOf(AskCommitOutcome(asked));
}

void TransactionGuard::Rollback() {
    for (Open& open : catalogs_) {
        if (!open.InTransaction) continue;
        open.InTransaction = false;
        RollbackTrans(open.Catalog);
    }
    began_ = false;
}
