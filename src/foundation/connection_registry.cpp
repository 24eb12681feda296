#include "foundation/connection_registry.h"

#include <sqlite3.h>

#include <QAbstractEventDispatcher>
#include <QSqlDatabase>
#include <QSqlError>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <utility>

#include "foundation/connection_string.h"
#include "foundation/postgres_driver.h"
#include "foundation/sqlite_driver.h"
#include "platform/message_box.h"

namespace {

// A Qt connection belongs to the thread that opened it, so each thread keeps its own
// connections: a worker reading beside the main thread opens the same catalogs anew.
struct ConnectionRegistry {
    // Connection string -> Qt connection name. The names are counters, never the
    // string, so that no Qt diagnostic can echo a password.
    std::map<std::string, QString, std::less<>> names;
    // The connection strings whose owner has a transaction open, each with whether the loss
    // of its connection has been told.
    std::map<std::string, bool, std::less<>> inTransaction;
    // The loss of a server connection has been told (NoteServerLossTold).
    bool serverLossTold = false;
};

ConnectionRegistry& Registry() {
    thread_local ConnectionRegistry registry;
    return registry;
}

// Qt's connection names are one set for the whole program.
QString NextConnectionName() {
    static std::atomic<int> next = 0;
    return QStringLiteral("kabuto-catalog-%1").arg(next++);
}

// What each engine keeps prepared on the connection goes with it.
void CloseConnection(QSqlDatabase& db) {
    ForgetSqliteStatements(db);
    ForgetPostgresStatements(db);
    db.close();
}

void CloseQtConnection(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) CloseConnection(db);
    }
    QSqlDatabase::removeDatabase(name);
}

std::atomic<IdleSlotsRelease> idleSlotsRelease = nullptr;

// Why db did not open: a catalog file's state in the words of the file errors, a server that
// could not be reached in the program's words, or the server's own refusal.
std::string OpenFailureText(const QSqlDatabase& db) {
    if (db.driverName() == QLatin1String(kSqliteDriver)) return SqliteOpenErrorText(db);
    return PostgresOpenFailureWords(db.lastError().text().toStdString());
}

std::atomic<uint64_t> connectionAttempts{0};

// Opens db; refusedForSlots tells whether the server refused it for want of a free slot.
bool TryOpen(QSqlDatabase& db, bool& refusedForSlots) {
    connectionAttempts.fetch_add(1, std::memory_order_relaxed);
    if (db.open()) {
        if (db.driverName() == QLatin1String(kPostgresDriver)) Registry().serverLossTold = false;
        return true;
    }
    refusedForSlots = db.driverName() == QLatin1String(kPostgresDriver) &&
                      PostgresRefusedForSlots(db.lastError().text().toStdString());
    return false;
}

// A server that has no free slot for the user may have some of them held idle by this
// program. Those are let go, a step at a time, and the connection tried again; a slot let go
// is free only once the server process behind it has ended, a moment later. Any other
// refusal comes back at once: no slot let go would cure it.
bool OpenLettingIdleSlotsGo(std::string_view connectionString, QSqlDatabase& db) {
    bool refusedForSlots = false;
    if (TryOpen(db, refusedForSlots)) return true;
    const IdleSlotsRelease release = idleSlotsRelease.load();
    while (refusedForSlots && release && release(connectionString)) {
        // The slot comes free as the server process behind the connection let go ends, a
        // moment after it was let go: a try before then costs a whole sign-in on the server.
        for (auto wait = std::chrono::milliseconds(2); refusedForSlots; wait *= 2) {
            std::this_thread::sleep_for(wait);
            if (TryOpen(db, refusedForSlots)) return true;
            if (wait > std::chrono::milliseconds(320)) break;
        }
    }
    return false;
}

// Whether SQLite has left the transaction on its own: it rolls one back by itself on some
// failures, a full disk among them.
bool EndedBySqlite(const QSqlDatabase& db) {
    sqlite3* handle = SqliteHandle(db);
    return handle && sqlite3_get_autocommit(handle);
}

// A connection the server ended (a restart, an administrator) is opened anew, so that the
// statement at hand runs on the server that is back instead of failing on the old socket.
// One that ended inside a transaction is not: the statements before it are gone, and the
// caller has to hear so; the next statement opens it anew.
bool ReopenWhenEnded(std::string_view connectionString, QSqlDatabase& db, bool inTransaction,
                     std::string& error) {
    const PostgresLoss loss = PostgresConnectionLoss(db);
    if (loss == PostgresLoss::None && db.isOpen()) return true;
    if (loss != PostgresLoss::None) CloseConnection(db);
    if (inTransaction || loss == PostgresLoss::InTransaction) {
        error = kTransactionLostMessage;
        return false;
    }
    if (OpenLettingIdleSlotsGo(connectionString, db)) return true;
    error = OpenFailureText(db);
    return false;
}

// The owner's transaction on the catalog, when its connection (in db) was lost; the end of
// the list when there is no transaction or its connection is whole.
auto LostTransaction(std::string_view connectionString, QSqlDatabase& db) {
    auto& registry = Registry();
    const auto open = registry.inTransaction.find(connectionString);
    const auto found = registry.names.find(connectionString);
    if (open == registry.inTransaction.end() || found == registry.names.end())
        return registry.inTransaction.end();
    db = QSqlDatabase::database(found->second, false);
    if (db.isOpen() && PostgresConnectionLoss(db) == PostgresLoss::None && !EndedBySqlite(db))
        return registry.inTransaction.end();
    return open;
}

}  // namespace

bool OpenQtConnection(std::string_view connectionString, QSqlDatabase& db, std::string& error) {
    auto& registry = Registry();
    if (const auto found = registry.names.find(connectionString); found != registry.names.end()) {
        db = QSqlDatabase::database(found->second, false);
        const auto open = registry.inTransaction.find(connectionString);
        // A SQLite catalog opened while its file or folder could not be written stays
        // read-only for as long as its connection lives: once both can be written again, it is
        // opened anew, so that the program writes again as soon as the folder is back.
        if (open == registry.inTransaction.end() && SqliteWritableAgain(db)) {
            db = QSqlDatabase();
            CloseQtConnection(found->second);
            registry.names.erase(found);
            return OpenQtConnection(connectionString, db, error);
        }
        if (open != registry.inTransaction.end() && EndedBySqlite(db)) {
            // The failure that ended the transaction has been told; what its owner still
            // sends before the rollback fails without a word, and never runs on its own.
            open->second = true;
            error = kTransactionEndedMessage;
            return false;
        }
        return ReopenWhenEnded(connectionString, db, open != registry.inTransaction.end(), error);
    }
    const ConnectionFields fields = ParseConnectionString(connectionString);
    const std::string driver = ConnectionField(fields, "driver");
    const std::string catalog = ConnectionField(fields, "initial catalog");
    if (driver != kSqliteDriver && driver != kPostgresDriver) {
        error = "unknown database driver \"" + driver + "\"";
        return false;
    }
    if (catalog.empty()) {
        error = "no catalog named in the connection string";
        return false;
    }
    const QString name = NextConnectionName();
    db = QSqlDatabase::addDatabase(QString::fromStdString(driver), name);
    if (driver == kSqliteDriver) {
        if (!SetUpSqliteConnection(fields, catalog, db, error)) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
    } else {
        SetUpPostgresConnection(fields, catalog, db);
    }
    registry.names.emplace(std::string(connectionString), name);
    if (OpenLettingIdleSlotsGo(connectionString, db)) return true;
    error = OpenFailureText(db);
    return false;
}

uint64_t ConnectionAttempts() {
    return connectionAttempts.load(std::memory_order_relaxed);
}

void SetIdleSlotsRelease(IdleSlotsRelease release) {
    idleSlotsRelease = release;
}

bool ConnectCatalog(std::string_view connectionString, std::string& error) {
    QSqlDatabase db;
    return OpenQtConnection(connectionString, db, error);
}

void MarkTransaction(std::string_view connectionString, bool open) {
    auto& registry = Registry();
    if (!open) {
        if (const auto found = registry.inTransaction.find(connectionString);
            found != registry.inTransaction.end())
            registry.inTransaction.erase(found);
    } else {
        registry.inTransaction.insert_or_assign(std::string(connectionString), false);
    }
}

bool InOwnTransaction(std::string_view connectionString) {
    return Registry().inTransaction.contains(connectionString);
}

std::vector<std::string> OwnTransactions() {
    std::vector<std::string> open;
    for (const auto& [connectionString, told] : Registry().inTransaction)
        open.push_back(connectionString);
    return open;
}

bool TransactionLossTold(std::string_view connectionString, bool telling) {
    QSqlDatabase db;
    const auto lost = LostTransaction(connectionString, db);
    if (lost == Registry().inTransaction.end()) return false;
    return telling ? std::exchange(lost->second, true) : lost->second;
}

void NoteServerLossTold() {
    Registry().serverLossTold = true;
    // The program waits for the user again when its event loop is about to block outside a
    // message box: the next failure to reach the server is then told anew.
    thread_local bool watching = false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (watching || !dispatcher) return;
    watching = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        if (!ShowingMessage()) Registry().serverLossTold = false;
    });
}

bool ServerLossTold() {
    return Registry().serverLossTold;
}

void NoteOwnTransactionsLost() {
    for (auto& [connectionString, told] : Registry().inTransaction) told = true;
    NoteServerLossTold();
}

bool TransactionConnectionLost(std::string_view connectionString) {
    QSqlDatabase db;
    return LostTransaction(connectionString, db) != Registry().inTransaction.end() &&
           !EndedBySqlite(db);
}

bool ForgetLostTransaction(std::string_view connectionString) {
    QSqlDatabase db;
    const auto lost = LostTransaction(connectionString, db);
    if (lost == Registry().inTransaction.end()) return false;
    // A SQLite connection is whole: only its transaction has gone.
    if (!EndedBySqlite(db)) CloseConnection(db);
    Registry().inTransaction.erase(lost);
    return true;
}

void DisconnectCatalog(std::string_view connectionString) {
    auto& registry = Registry();
    MarkTransaction(connectionString, false);
    const auto found = registry.names.find(connectionString);
    if (found == registry.names.end()) return;
    CloseQtConnection(found->second);
    registry.names.erase(found);
}

void DisconnectAllCatalogs() {
    auto& registry = Registry();
    for (const auto& [text, name] : registry.names) CloseQtConnection(name);
    registry.names.clear();
    registry.inTransaction.clear();
}

void DisconnectFileCatalogs() {
    auto& registry = Registry();
    for (auto found = registry.names.begin(); found != registry.names.end();) {
        if (ConnectionField(ParseConnectionString(found->first), "driver") != kSqliteDriver) {
            ++found;
            continue;
        }
        CloseQtConnection(found->second);
        registry.inTransaction.erase(found->first);
        found = registry.names.erase(found);
    }
}

std::vector<std::string> ConnectedCatalogs() {
    std::vector<std::string> catalogs;
    for (const auto& [text, name] : Registry().names)
        if (QSqlDatabase::database(name, false).isOpen()) catalogs.push_back(text);
    return catalogs;
}
