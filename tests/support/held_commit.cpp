#include "support/held_commit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/postgres_driver.h"

namespace {

// The lock the held COMMIT waits for, and the answer limit it passes.
constexpr int64_t kHoldKey = 7210;
constexpr std::chrono::milliseconds kHeldAnswerLimit{1000};

void Run(const CatalogConnection& catalog, std::string statement) {
    RecordsetPtr none;
    EXPECT_TRUE(ExecuteSql(catalog, statement, none)) << statement;
}

// A statement of the holder's own session: its first field, "" when there is none.
std::string Ask(const std::string& connection, const std::string& statement,
                const std::vector<FieldValue>& parameters = {}) {
    RecordsetPtr row;
    std::string error;
    if (!RunCatalogSql(connection, statement, parameters, &row, error)) {
        ADD_FAILURE() << statement << ": " << error;
        return {};
    }
    return row && row->RecordCount() == 1 ? FieldText(row->Row(0).at(0)) : std::string();
}

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

HeldCommit::HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
                       HeldEnd end, HeldFor length)
    : catalog_(catalog), table_(std::move(table)) {
    // The trigger fires for every row the transaction wrote; the first one waits.
    Run(catalog_,
        "CREATE OR REPLACE FUNCTION held_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM pg_advisory_xact_lock(CAST(TG_ARGV[0] AS BIGINT)); "
        "IF TG_ARGV[1] = 'refused' THEN RAISE EXCEPTION 'refused'; END IF; "
        "RETURN NULL; END $$");
    Run(catalog_, "DROP TRIGGER IF EXISTS held_commit ON " + table_);
    Run(catalog_, "CREATE CONSTRAINT TRIGGER held_commit AFTER " + std::string(event) + " ON " +
                      table_ +
                      " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION held_commit('" +
                      std::to_string(kHoldKey) + "', '" +
                      (end == HeldEnd::Saved ? "saved" : "refused") + "')");
    holder_ = std::thread([this, length] { Hold(length); });
    while (!held_) Pause();
    EXPECT_TRUE(taken_);
}

// On the holder's thread, with a session of its own: the lock taken, and let go when the test
// says, or (Briefly) once the COMMIT waits for it and the program has connected anew to ask.
void HeldCommit::Hold(HeldFor length) {
    const std::string& connection = catalog_.ConnectionString;
    std::string error;
    taken_ = RunCatalogSql(connection, "SELECT CAST(pg_advisory_lock(?) AS TEXT)", {kHoldKey},
                           nullptr, error);
    held_ = true;
    if (length == HeldFor::Long) {
        while (!letGo_) Pause();
    } else {
        const std::string waiting =
            "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND "
            "objid = " +
            std::to_string(kHoldKey);
        while (!letGo_ && Ask(connection, waiting) == "0") Pause();
        // Only a client connects: the server's own workers come and go on the catalog too.
        const std::string clients =
            "FROM pg_stat_activity WHERE datname = current_database() AND "
            "backend_type = 'client backend'";
        const std::string newest =
            Ask(connection, "SELECT CAST(MAX(backend_start) AS TEXT) " + clients);
        const std::string connected =
            "SELECT COUNT(*) " + clients + " AND backend_start > CAST(? AS TIMESTAMPTZ)";
        while (!letGo_ && Ask(connection, connected, {newest}) == "0") Pause();
    }
    Ask(connection, "SELECT pg_advisory_unlock(?)", {kHoldKey});
    DisconnectAllCatalogs();
}

void HeldCommit::Act(const std::function<void()>& act) const {
    PostgresAnswerLimit() = kHeldAnswerLimit;
    act();
    PostgresAnswerLimit() = kPostgresAnswerLimit;
}

void HeldCommit::End() {
    if (std::exchange(ended_, true)) return;
    PostgresAnswerLimit() = kPostgresAnswerLimit;
    letGo_ = true;
    holder_.join();
    Run(catalog_, "DROP TRIGGER held_commit ON " + table_);
}
