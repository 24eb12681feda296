/*
 * Builds a market catalog set for a test, either SQLite in the fixture's folder or the PostgreSQL
 * server named by the KABUTO_PG_* environment, then adds the test user, writes the settings file
 * and fills a synthetic market. With signIn, it signs that user in through the global Signin state
 * and opens the price databases. The destructor resets the database and that state for the next
 * test.
 */
#include "support/market_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/signin.h"
#include "foundation/sql_builders.h"

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
}  // namespace

std::string PostgresTestPrefix() {
    const std::string host = Env("KABUTO_PG_HOST");
    const std::string port = Env("KABUTO_PG_PORT");
    // Without both host and port the prefix is empty, and the fixture counts as skipped rather
    // than failed.
    if (host.empty() || port.empty()) return "";
    return PostgresPrefix(host, std::atoi(port.c_str()), Env("KABUTO_PG_USER"),
                          Env("KABUTO_PG_PASSWORD"));
}

std::vector<std::string> FirstColumnTexts(const RecordsetPtr& rows) {
    std::vector<std::string> texts;
    // A null recordset gives an empty list.
    for (int r = 0; rows && r < rows->RecordCount(); ++r)
        texts.push_back(FieldText(rows->Row(r)[0]));
    return texts;
}

std::vector<std::string> CompoundSearchIds() {
    const ListTail tail = MakeListSql(kListCompound);
    EXPECT_FALSE(tail.Failed);
    std::string statement = MakeIssueAttrSql(tail.Text);
    RecordsetPtr rows;
    EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rows, tail.Parameters));
    return FirstColumnTexts(rows);
}

MarketFixture::MarketFixture(TestEngine engine, MarketSpec size, bool signIn) {
    prefix_ = engine == TestEngine::Sqlite ? SqlitePrefix(folder_.Path()) : PostgresTestPrefix();
    if (prefix_.empty()) {
        skipped_ = true;
        return;
    }
    // The first step that fails stops the build: error_ keeps its reason, and ready_ and skipped_
    // both stay false.
    if (!CreateCatalogs(prefix_, error_) ||
        !AddUser(prefix_, UserSpec{kUserId, kPassword}, userRowId_, error_) ||
        !WriteSettei2(folder_.Path(), prefix_, error_) ||
        !FillSyntheticMarket(prefix_, size, summary_, error_))
        return;
    if (signIn) {
        Signin().LogonInfo = {kUserId, kPassword};
        // The price databases are opened only once sign-in has succeeded.
        if (SignInUser() != SigninResult::SignedIn) {
            error_ = "the fixture's sign-in failed";
            return;
        }
        OpenPriceDatabases();
    }
    ready_ = true;
}

// The connections are closed before the folder of their catalogs goes.
MarketFixture::~MarketFixture() {
    ResetDatabase();
    Signin() = SigninState{};
}

std::string MarketFixture::LoginFlag() const {
    RecordsetPtr row;
    std::string error;
    // The run is checked first, so row is read only after a successful run. Failure, or a count
    // other than one, returns the error text, which may be empty.
    if (!RunCatalogSql(CatalogConnectionString(prefix_, kUserCatalog),
                       "SELECT login_flg FROM velm_user_test WHERE velm_user_id=?",
                       {std::string(kUserId)}, &row, error) ||
        row->RecordCount() != 1)
        return error;
    row->MoveFirst();
    return FieldText(row->Field(0));
}
