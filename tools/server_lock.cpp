#include "server_lock.h"

#include <libpq-fe.h>

#include <cstdint>
#include <cstring>

#include "foundation/connection_string.h"
#include "foundation/database.h"
#include "installation.h"

namespace {

// The connections that hold the lock: open until they are let go of or the process ends.
struct Holders {
    PGconn* Server = nullptr;   // in "postgres", for a create
    PGconn* Catalog = nullptr;  // in the lock's catalog
};

Holders& Held() {
    static Holders held;
    return held;
}

// Where every command on the catalogs takes their lock: the catalog every role of the
// installation signs in to.
constexpr const char* kLockCatalog = kUserCatalog;
constexpr const char* kServerDatabase = "postgres";

// The key of the catalogs' lock on a server, from their names: every command of every folder
// that names them comes to the same key (FNV-1a over the names, each ended by a NUL).
int64_t CatalogsKey() {
    uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](const std::string& text) {
        for (const char byte : text + '\0') {
            hash ^= static_cast<unsigned char>(byte);
            hash *= 1099511628211ull;
        }
    };
    add("kabuto-install");
    for (const std::string& catalog : InstallationCatalogs()) add(catalog);
    int64_t key = 0;
    std::memcpy(&key, &hash, sizeof key);
    return key;
}

std::string ServerError(PGconn* connection) {
    std::string text = PQerrorMessage(connection);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void Finish(PGconn*& connection) {
    if (connection) PQfinish(connection);
    connection = nullptr;
}

// A connection of the tool's own to database, named so that the server's views tell it from
// the program's sessions.
PGconn* Connect(const std::string& prefix, const char* database) {
    const ConnectionFields fields = ParseConnectionString(prefix);
    const std::string host = ConnectionField(fields, "host");
    const std::string port = ConnectionField(fields, "port");
    const std::string user = ConnectionField(fields, "user id");
    const std::string password = ConnectionField(fields, "password");
    const char* const keys[] = {
        "host", "port", "user", "password", "dbname", "connect_timeout", "application_name",
        nullptr};
    const char* const values[] = {host.c_str(), port.c_str(), user.c_str(),     password.c_str(),
                                  database,     "10",         "kabuto-install", nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// One row of text answers, or false with the server's words.
bool Ask(PGconn* connection, const char* statement, std::vector<std::string> parameters,
         PGresult*& result, std::string& error) {
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
    result = PQexecParams(connection, statement, static_cast<int>(values.size()), nullptr,
                          values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(result) == PGRES_TUPLES_OK) return true;
    error = ServerError(connection);
    PQclear(result);
    result = nullptr;
    return false;
}

// The lock tried on connection: Taken, Held by another session, or Failed.
ServerLockResult TryLock(PGconn* connection, std::string& error) {
    PGresult* result = nullptr;
    if (!Ask(connection, "SELECT pg_try_advisory_lock($1::bigint)", {std::to_string(CatalogsKey())},
             result, error))
        return ServerLockResult::Failed;
    const bool taken = PQntuples(result) == 1 && std::strcmp(PQgetvalue(result, 0, 0), "t") == 0;
    PQclear(result);
    return taken ? ServerLockResult::Taken : ServerLockResult::Held;
}

// The lock taken in database on a new connection, kept in holder when taken.
ServerLockResult LockIn(const std::string& prefix, const char* database, PGconn*& holder,
                        std::string& error) {
    PGconn* connection = Connect(prefix, database);
    if (PQstatus(connection) != CONNECTION_OK) {
        error = ServerError(connection);
        PQfinish(connection);
        return ServerLockResult::Failed;
    }
    const ServerLockResult result = TryLock(connection, error);
    if (result == ServerLockResult::Taken) {
        holder = connection;
    } else {
        PQfinish(connection);
    }
    return result;
}

// Whether the server holds the database, asked on connection.
bool DatabaseThere(PGconn* connection, const char* database, bool& there, std::string& error) {
    PGresult* result = nullptr;
    if (!Ask(connection, "SELECT 1 FROM pg_database WHERE datname = $1", {database}, result, error))
        return false;
    there = PQntuples(result) > 0;
    PQclear(result);
    return true;
}

// A text array of the server's, of simple words.
std::string TextArray(const std::vector<std::string>& words) {
    std::string array = "{";
    for (const std::string& word : words) {
        if (array.size() > 1) array += ",";
        array += "\"";
        for (const char c : word) {
            if (c == '"' || c == '\\') array += '\\';
            array += c;
        }
        array += "\"";
    }
    return array + "}";
}

}  // namespace

ServerLockResult TakeServerLock(const std::string& prefix, bool creating, std::string& error) {
    Holders& held = Held();
    bool tookServer = false;
    if (creating && !held.Server) {
        const ServerLockResult server = LockIn(prefix, kServerDatabase, held.Server, error);
        if (server != ServerLockResult::Taken) return server;
        tookServer = true;
    }
    if (held.Catalog) return ServerLockResult::Taken;
    if (held.Server) {
        // Asked before connecting: a connection to a catalog that is not there is refused with
        // a FATAL line in the server's log, which an administrator watching it would take for a
        // fault. Not made yet, no other command can be at work in it, and the create that makes
        // it holds the lock in "postgres" until it is there.
        bool there = true;
        if (!DatabaseThere(held.Server, kLockCatalog, there, error)) {
            if (tookServer) Finish(held.Server);
            return ServerLockResult::Failed;
        }
        if (!there) return ServerLockResult::Taken;
    }
    const ServerLockResult catalog = LockIn(prefix, kLockCatalog, held.Catalog, error);
    if (catalog != ServerLockResult::Taken && tookServer) Finish(held.Server);
    return catalog;
}

void ReleaseServerLock() {
    Finish(Held().Catalog);
    Finish(Held().Server);
}

void LetGoOfCatalogLock(const std::string& catalog) {
    if (catalog == kLockCatalog) Finish(Held().Catalog);
}

bool OtherSessions(const std::vector<std::string>& catalogs, const std::vector<int>& ours,
                   std::vector<ServerSession>& found, std::string& error) {
    const Holders& held = Held();
    PGconn* connection = held.Catalog ? held.Catalog : held.Server;
    if (!connection) {
        error = "the catalogs are not held";
        return false;
    }
    std::string pids;
    const auto add = [&pids](int pid) { pids += (pids.empty() ? "" : ",") + std::to_string(pid); };
    for (PGconn* holder : {held.Catalog, held.Server})
        if (holder) add(PQbackendPID(holder));
    for (const int pid : ours) add(pid);
    // A session of another role shows no address to a role without the right to see it; one
    // on the server's own socket shows the port -1.
    PGresult* result = nullptr;
    if (!Ask(connection,
             "SELECT datname, CASE WHEN client_addr IS NOT NULL THEN host(client_addr) "
             "WHEN client_port = -1 THEN 'local' ELSE '' END, application_name, usename "
             "FROM pg_stat_activity WHERE datname = ANY($1::text[]) "
             "AND NOT pid = ANY($2::int[]) AND backend_type = 'client backend' "
             "ORDER BY datname, pid",
             {TextArray(catalogs), "{" + pids + "}"}, result, error))
        return false;
    found.clear();
    for (int row = 0; row < PQntuples(result); ++row)
        found.push_back({PQgetvalue(result, row, 0), PQgetvalue(result, row, 1),
                         PQgetvalue(result, row, 2), PQgetvalue(result, row, 3)});
    PQclear(result);
    return true;
}
