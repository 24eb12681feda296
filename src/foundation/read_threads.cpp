// The reading of the catalogs beside the statements: readings, the threads that read beside the
// main thread with connections of their own, and reads sent or kept ahead on PostgreSQL.
#include <sqlite3.h>

#include <QSqlDatabase>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/database_road.h"
#include "foundation/postgres_driver.h"
#include "foundation/round_trips.h"
#include "foundation/sqlite_driver.h"

thread_local CatalogReadingState* workerReading = nullptr;

namespace {

CatalogReadingState& ThisThreadReading() {
    return workerReading ? *workerReading : Database().Reading;
}

}  // namespace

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

namespace {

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

}  // namespace

thread_local std::list<ReadAhead> readsAhead;

namespace {

ReadAhead* ReadAheadOn(std::string_view connectionString) {
    for (ReadAhead& ahead : readsAhead)
        if (ahead.ConnectionString == connectionString) return &ahead;
    return nullptr;
}

}  // namespace

void SettleReadAhead(std::string_view connectionString) {
    ReadAhead* ahead = ReadAheadOn(connectionString);
    if (!ahead || ahead->Received) return;
    ahead->Received = true;
    AheadAnswer& answer = ahead->Answer;
    answer.Read = ahead->Call->ReceiveNumbers(answer.Rows, answer.Error);
    ahead->Call.reset();
}

namespace {

void ForgetReadAhead(std::string_view connectionString) {
    SettleReadAhead(connectionString);
    readsAhead.remove_if(
        [&](const ReadAhead& ahead) { return ahead.ConnectionString == connectionString; });
}

}  // namespace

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

namespace {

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

}  // namespace

const NumberRows* KeptRead(const std::string& connectionString, const std::string& statement,
                           const std::vector<FieldValue>& parameters) {
    const auto catalog = keptReads.find(connectionString);
    if (catalog == keptReads.end()) return nullptr;
    std::string text = statement;
    RewriteStatement(text);
    const auto found = catalog->second.find(KeptReadKey(text, parameters));
    return found == catalog->second.end() ? nullptr : &found->second;
}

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
