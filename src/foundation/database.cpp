/*
 * Builds the connection strings of the three price catalogs and the user catalog from the shared
 * state's prefix, and routes bar loads to the connection of the table they read. Each load builds
 * its statement with the SQL builders, then runs it through ExecuteSql or ExecuteNumberSql, or
 * sends or keeps it ahead. Resetting and closing first stop the read workers and drop reads ahead,
 * so nothing still uses a connection when it is disconnected.
 */
#include "foundation/database.h"

#include <string>
#include <string_view>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/connection_string.h"
#include "foundation/postgres_driver.h"
#include "foundation/sql_builders.h"
#include "foundation/sqlite_driver.h"

namespace {

// Any table other than the daily, weekly and monthly ones gives nullptr, which every bar load
// turns into false.
const CatalogConnection* ConnectionOfTable(const std::string& table) {
    const auto& state = Database();
    if (table == kDailyTable) return &state.DailyConnection;
    if (table == kWeeklyTable) return &state.WeeklyConnection;
    if (table == kMonthlyTable) return &state.MonthlyConnection;
    return nullptr;
}

}  // namespace

void ResetDatabase() {
    StopReadWorkers();
    DropReadAhead();
    DisconnectAllCatalogs();
    Database() = DatabaseState{};
}

std::string PriceCatalogName(std::string_view name) {
    std::string out(name);
    // The loop removes every ".mdb", not only the last: "prices.mdb" becomes "prices", then
    // "prices_Data".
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
    // Only the connection string is stored here; the function returns true in every case.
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
        // Disconnects by the string before the reset below clears it.
        DisconnectCatalog(connection->ConnectionString);
        *connection = CatalogConnection{};
    }
}

SqlEngine EngineOf(std::string_view connectionString) {
    // Keys are lowered when parsed, so "Driver=" in the string matches "driver" here.
    const std::string driver = ConnectionField(ParseConnectionString(connectionString), "driver");
    if (driver == kSqliteDriver) return SqlEngine::Sqlite;
    if (driver == kPostgresDriver) return SqlEngine::Postgres;
    return SqlEngine::Unknown;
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
    // The issue is bound as a parameter rather than written into the text, so every issue's read
    // shares one statement text. A read sent or kept ahead matches on that text and the bound
    // values.
    std::string statement = MakeBoundBarsSql(table, orderFlag);
    return ExecuteNumberSql(*connection, statement, rows, {issueId});
}

bool SendBarNumbersAhead(const std::string& issueId, const std::string& table) {
    const CatalogConnection* connection = ConnectionOfTable(table);
    // Built with orderFlag -1, so only a later LoadBarNumbers with -1 builds the same text and
    // takes this answer.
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
    // A null recordset is left as it is. An open one is closed before it is released.
    if (!recordset) return;
    if (recordset->IsOpen()) recordset->Close();
    recordset.reset();
}
