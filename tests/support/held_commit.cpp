#include "support/held_commit.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/database.h"
#include "foundation/postgres_driver.h"

namespace {

void Run(const CatalogConnection& catalog, std::string statement) {
    RecordsetPtr none;
    EXPECT_TRUE(ExecuteSql(catalog, statement, none)) << statement;
}

// The hold's length and the answer limit for it. Briefly: the COMMIT ends half a second after
// the limit, well within the program's wait of as long again. Long: it ends more than a second
// after that wait.
struct Timing {
    std::chrono::milliseconds Limit;
    const char* Hold;  // seconds
};
Timing TimingOf(HeldFor length) {
    if (length == HeldFor::Briefly) return {std::chrono::milliseconds(1500), "2.0"};
    return {std::chrono::milliseconds(700), "2.8"};
}

}  // namespace

HeldCommit::HeldCommit(const CatalogConnection& catalog, std::string table, const char* event,
                       HeldEnd end, HeldFor length)
    : catalog_(catalog), table_(std::move(table)), limit_(TimingOf(length).Limit) {
    // The trigger fires for every row the transaction wrote; the first one sleeps.
    Run(catalog_,
        "CREATE OR REPLACE FUNCTION held_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF current_setting('held_commit.slept', true) IS DISTINCT FROM 'yes' THEN "
        "PERFORM set_config('held_commit.slept', 'yes', true); "
        "PERFORM pg_sleep(CAST(TG_ARGV[0] AS DOUBLE PRECISION)); END IF; "
        "IF TG_ARGV[1] = 'refused' THEN RAISE EXCEPTION 'refused'; END IF; "
        "RETURN NULL; END $$");
    Run(catalog_, "DROP TRIGGER IF EXISTS held_commit ON " + table_);
    Run(catalog_,
        "CREATE CONSTRAINT TRIGGER held_commit AFTER " + std::string(event) + " ON " + table_ +
            " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION held_commit('" +
            TimingOf(length).Hold + "', '" + (end == HeldEnd::Saved ? "saved" : "refused") + "')");
}

void HeldCommit::Act(const std::function<void()>& act) const {
    PostgresAnswerLimit() = limit_;
    act();
    PostgresAnswerLimit() = kPostgresAnswerLimit;
}

void HeldCommit::End() {
    if (std::exchange(ended_, true)) return;
    PostgresAnswerLimit() = kPostgresAnswerLimit;
    Run(catalog_, "DROP TRIGGER held_commit ON " + table_);
}
