// ctest-labels: edges pg
// A server that refuses a connection for a reason no free slot would cure: the refusal comes
// back at once with the server's words, and the connections the program holds idle, its own
// and its kept threads', stay open. Only a refusal for want of slots lets them go.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/connection_string.h"
#include "foundation/database.h"
#include "installation.h"
#include "support/market_fixture.h"

namespace {

constexpr const char* kClosedCatalog = "kabuto_closed_catalog";
constexpr const char* kNoLoginRole = "kabuto_no_login";
constexpr const char* kPlainRole = "kabuto_plain_user";

std::string ServerCatalog(const MarketFixture& market) {
    return CatalogConnectionString(market.Prefix(), "postgres");
}

// The market's prefix with another user and password.
std::string PrefixOf(const MarketFixture& market, const std::string& user,
                     const std::string& password) {
    const ConnectionFields fields = ParseConnectionString(market.Prefix());
    return PostgresPrefix(ConnectionField(fields, "host"),
                          std::stoi(ConnectionField(fields, "port")), user, password);
}

// Statements through the market's own login; they stay on the throwaway server from one test to
// the next, so a second run finds them done.
void Administer(const MarketFixture& market, const std::string& statement) {
    std::string error;
    RunCatalogSql(ServerCatalog(market), statement, {}, nullptr, error);
}

bool Holds(const std::string& catalog) {
    const std::vector<std::string> held = ConnectedCatalogs();
    return std::find(held.begin(), held.end(), catalog) != held.end();
}

TEST(RefusedConnection, ARefusalNoFreeSlotWouldCureLetsNoConnectionGo) {
    MarketFixture market(TestEngine::Postgres);
    KABUTO_REQUIRE_MARKET(market);
    Administer(market, std::string("CREATE DATABASE ") + kClosedCatalog);
    Administer(market,
               std::string("REVOKE CONNECT ON DATABASE ") + kClosedCatalog + " FROM PUBLIC");
    Administer(market, std::string("CREATE ROLE ") + kNoLoginRole + " NOLOGIN PASSWORD 'secret'");
    Administer(market, std::string("CREATE ROLE ") + kPlainRole + " LOGIN PASSWORD 'secret'");
    const std::string daily = PriceCatalogName(kDailyCatalog);
    const std::string user = ConnectionField(ParseConnectionString(market.Prefix()), "user id");
    const struct {
        const char* name;
        std::string connection;
    } cases[] = {
        {"a wrong password", CatalogConnectionString(PrefixOf(market, user, "wrong"), daily)},
        {"a catalog the server does not have",
         CatalogConnectionString(market.Prefix(), "kabuto_no_such_catalog")},
        {"a user the server does not let in",
         CatalogConnectionString(PrefixOf(market, kNoLoginRole, "secret"), daily)},
        {"a catalog closed to the user",
         CatalogConnectionString(PrefixOf(market, kPlainRole, "secret"), kClosedCatalog)},
    };
    const std::string& weekly = Database().WeeklyConnection.ConnectionString;
    const std::string& monthly = Database().MonthlyConnection.ConnectionString;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Idle connections: two of this thread's, and a kept thread's of the weekly catalog.
        ASSERT_TRUE(ConnectCatalog(weekly, error)) << error;
        ASSERT_TRUE(ConnectCatalog(monthly, error)) << error;
        {
            ReadWorkers worker(1, [&] { ConnectCatalog(weekly, error); });
        }
        const auto connections = QSqlDatabase::connectionNames().size();
        EXPECT_FALSE(ConnectCatalog(c.connection, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(Holds(weekly));
        EXPECT_TRUE(Holds(monthly));
        // The refused connection's name is the only one added; none went.
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), connections + 1);
        DisconnectCatalog(c.connection);
    }
    StopReadWorkers();
}

}  // namespace
