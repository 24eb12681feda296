#include "server_lock.h"

#include <libpq-fe.h>

#include <cstdint>
#include <cstring>

#include "foundation/connection_string.h"
#include "installation.h"

namespace {

// The connection that holds the lock: open to the process's end, which closes it.
PGconn*& Holder() {
    static PGconn* holder = nullptr;
    return holder;
}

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

}  // namespace

ServerLockResult TakeServerLock(const std::string& prefix, std::string& error) {
    if (Holder()) return ServerLockResult::Taken;
    const ConnectionFields fields = ParseConnectionString(prefix);
    const std::string host = ConnectionField(fields, "host");
    const std::string port = ConnectionField(fields, "port");
    const std::string user = ConnectionField(fields, "user id");
    const std::string password = ConnectionField(fields, "password");
    const char* const keys[] = {"host", "port", "user", "password", "dbname", "connect_timeout",
                                nullptr};
    const char* const values[] = {host.c_str(), port.c_str(), user.c_str(), password.c_str(),
                                  "postgres",   "10",         nullptr};
    PGconn* connection = PQconnectdbParams(keys, values, 0);
    if (PQstatus(connection) != CONNECTION_OK) {
        error = ServerError(connection);
        PQfinish(connection);
        return ServerLockResult::Failed;
    }
    const std::string key = std::to_string(CatalogsKey());
    const char* const parameters[] = {key.c_str()};
    PGresult* result = PQexecParams(connection, "SELECT pg_try_advisory_lock($1::bigint)", 1,
                                    nullptr, parameters, nullptr, nullptr, 0);
    const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    const bool taken = answered && std::strcmp(PQgetvalue(result, 0, 0), "t") == 0;
    if (!answered) error = ServerError(connection);
    PQclear(result);
    if (!taken) {
        PQfinish(connection);
        return answered ? ServerLockResult::Held : ServerLockResult::Failed;
    }
    Holder() = connection;
    return ServerLockResult::Taken;
}
