/*
 * Lets tests run the program through a PostgreSQL role whose number of connections the server
 * limits. GrantFewSlotsRole makes the role and grants it the tables of the daily, weekly and
 * monthly price catalogs and the user table. LimitFewSlotsRole sets the role's password and limit
 * and reconnects the program under it. SignInWithoutLimit reconnects under the market's own
 * prefix. Both reconnecting calls first stop the read workers and drop every catalog connection.
 */
#include "support/few_slots.h"

#include <cstdlib>

#include "foundation/connection_string.h"
#include "foundation/database.h"
#include "installation.h"

namespace {

constexpr const char* kFewSlotsRole = "kabuto_few_slots";
constexpr const char* kFewSlotsPassword = "few-slots";

std::string ServerCatalog(const std::string& prefix) {
    return CatalogConnectionString(prefix, "postgres");
}

// The connections of the program and of its kept threads let go.
void LetEveryConnectionGo() {
    StopReadWorkers();
    DisconnectAllCatalogs();
}

}  // namespace

bool GrantFewSlotsRole(const std::string& prefix, std::string& error) {
    // The role stays on the throwaway server from one test to the next.
    std::string exists;
    // The error goes to a string that is never read: after the first test, CREATE ROLE fails
    // because the role exists.
    RunCatalogSql(ServerCatalog(prefix), std::string("CREATE ROLE ") + kFewSlotsRole + " LOGIN", {},
                  nullptr, exists);
    for (const char* catalog : {kDailyCatalog, kWeeklyCatalog, kMonthlyCatalog}) {
        const std::string connection = CatalogConnectionString(prefix, PriceCatalogName(catalog));
        // The first grant that fails returns false with its message, and the later grants are not
        // tried.
        if (!RunCatalogSql(
                connection,
                std::string("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + kFewSlotsRole, {},
                nullptr, error))
            return false;
    }
    return RunCatalogSql(CatalogConnectionString(prefix, kUserCatalog),
                         std::string("GRANT ALL ON velm_user_test TO ") + kFewSlotsRole, {},
                         nullptr, error);
}

bool LimitFewSlotsRole(const std::string& prefix, int limit, std::string& error) {
    LetEveryConnectionGo();
    if (!RunCatalogSql(ServerCatalog(prefix),
                       std::string("ALTER ROLE ") + kFewSlotsRole + " PASSWORD '" +
                           kFewSlotsPassword + "' CONNECTION LIMIT " + std::to_string(limit),
                       {}, nullptr, error))
        return false;
    // The statement's own connection is the market's login, not the role's.
    DisconnectAllCatalogs();
    // The price databases reopen with the role's prefix, so their connections count against limit.
    Database().ConnectionPrefix = FewSlotsPrefix(prefix);
    OpenPriceDatabases();
    return true;
}

void SignInWithoutLimit(const std::string& prefix) {
    LetEveryConnectionGo();
    Database().ConnectionPrefix = prefix;
    OpenPriceDatabases();
}

std::string FewSlotsPrefix(const std::string& prefix) {
    const ConnectionFields fields = ParseConnectionString(prefix);
    // Only host and port are kept from prefix. atoi turns a missing or non-numeric port into 0.
    return PostgresPrefix(ConnectionField(fields, "host"),
                          std::atoi(ConnectionField(fields, "port").c_str()), kFewSlotsRole,
                          kFewSlotsPassword);
}
