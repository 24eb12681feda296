#include "support/held_commit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/postgres_driver.h"
#include "support/halted_server.h"
#include "support/scripted_sink.h"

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

size_t ExpectLossTold(ScriptedSink& sink, const LossCase& loss) {
    if (loss.Unknown()) {
        sink.Expect(MsgKind::Warn, kPostgresCommitLostMessage);
        return 1;
    }
    sink.Expect(MsgKind::Warn, kTransactionLostMessage).Expect(MsgKind::Warn, kUpdateFailedMessage);
    return 2;
}

HeldCommit::HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
                       HeldEnd end, HeldFor length)
    : HeldCommit(catalog, std::move(table), event, end, length, HeldAt::Commit) {}

HeldCommit::HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
                       const LossCase& loss)
    : HeldCommit(catalog, std::move(table), event, HeldEnd::Saved, loss.For, loss.At) {}

HeldCommit::HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
                       HeldEnd end, HeldFor length, HeldAt at)
    : catalog_(catalog), table_(std::move(table)) {
    // The trigger fires for every row the transaction wrote; the first one waits. One whose
    // server goes away waits on nothing that its going could let go (a lock the holder's
    // session holds would end with the server first): it sleeps until its session ends.
    Run(catalog_,
        "CREATE OR REPLACE FUNCTION held_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_ARGV[1] = 'lost' THEN "
        "FOR i IN 1..6000 LOOP PERFORM pg_sleep(0.01); END LOOP; RETURN NULL; END IF; "
        "PERFORM pg_advisory_xact_lock(CAST(TG_ARGV[0] AS BIGINT)); "
        "IF TG_ARGV[1] = 'refused' THEN RAISE EXCEPTION 'refused'; END IF; "
        "RETURN NULL; END $$");
    Run(catalog_, "DROP TRIGGER IF EXISTS held_commit ON " + table_);
    // A trigger that is not deferred fires as the statement ends, which then waits.
    const std::string when =
        at == HeldAt::Commit ? " DEFERRABLE INITIALLY DEFERRED" : " NOT DEFERRABLE";
    const bool lost = length == HeldFor::UntilHalted || length == HeldFor::UntilEnded;
    lost_ = lost;
    const char* how = lost ? "lost" : end == HeldEnd::Saved ? "saved" : "refused";
    Run(catalog_, "CREATE CONSTRAINT TRIGGER held_commit AFTER " + std::string(event) + " ON " +
                      table_ + when + " FOR EACH ROW EXECUTE FUNCTION held_commit('" +
                      std::to_string(kHoldKey) + "', '" + how + "')");
    holder_ = std::thread([this, length] { Hold(length); });
    while (!held_) Pause();
    EXPECT_TRUE(taken_);
}

// On the holder's thread, with a session of its own: the lock taken, and let go when the test
// says, or (Briefly) once the COMMIT waits for it and the program has connected anew to ask.
void HeldCommit::Hold(HeldFor length) {
    if (length == HeldFor::UntilHalted || length == HeldFor::UntilEnded) {
        taken_ = true;
        held_ = true;
        return Lose(length);
    }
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

// On the holder's thread: once the program's server process sleeps in the trigger, the server
// stopped, or that process's session ended.
void HeldCommit::Lose(HeldFor length) {
    const std::string& connection = catalog_.ConnectionString;
    const std::string sleeper =
        "SELECT CAST(pid AS TEXT) FROM pg_stat_activity WHERE datname = current_database() AND "
        "wait_event = 'PgSleep' LIMIT 1";
    std::string pid;
    while (!letGo_ && (pid = Ask(connection, sleeper)).empty()) Pause();
    if (!pid.empty() && length == HeldFor::UntilHalted) {
        std::string output;
        halted_ = ControlTestServer("halt", output);
        EXPECT_TRUE(halted_) << output;
    } else if (!pid.empty()) {
        Ask(connection, "SELECT CAST(pg_terminate_backend(?) AS TEXT)",
            {static_cast<int64_t>(std::stoll(pid))});
    }
    DisconnectAllCatalogs();
}

void HeldCommit::Act(const std::function<void()>& act) const {
    PostgresAnswerLimit() = lost_ ? kPostgresAnswerLimit : kHeldAnswerLimit;
    act();
    PostgresAnswerLimit() = kPostgresAnswerLimit;
}

void HeldCommit::End() {
    if (std::exchange(ended_, true)) return;
    PostgresAnswerLimit() = kPostgresAnswerLimit;
    letGo_ = true;
    holder_.join();
    if (halted_) {
        std::string output;
        EXPECT_TRUE(ControlTestServer("resume", output)) << output;
        halted_ = false;
    }
    Run(catalog_, "DROP TRIGGER held_commit ON " + table_);
}
