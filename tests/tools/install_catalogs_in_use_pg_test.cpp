// ctest-labels: tools pg edges
// A replacement beside a running program: the program names itself to the server, and
// create --pg --replace from another folder refuses, as the server refuses to drop a database
// that sessions are connected to, while the program's sessions are connected to the catalogs:
// exit status 2, saying how many and from where, and nothing changed. Once the program has
// ended, the replacement goes through.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "foundation/postgres_driver.h"
#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

class CatalogsInUse : public TwoFoldersOnOneServer {
  protected:
    void TearDown() override {
        for (const QString& name :
             {QStringLiteral("program-users"), QStringLiteral("program-daily")})
            QSqlDatabase::removeDatabase(name);
        TwoFoldersOnOneServer::TearDown();
    }
    // A connection of the program's to catalog, open until the test closes it: made as the
    // program makes its own, but beside the connections this process lets go of before each run
    // of the tool.
    static QSqlDatabase ProgramSession(const QString& name, const std::string& catalog) {
        QSqlDatabase db = QSqlDatabase::addDatabase(kPostgresDriver, name);
        SetUpPostgresConnection(ParseConnectionString(PostgresTestPrefix()), catalog, db);
        EXPECT_TRUE(db.open());
        return db;
    }
    std::vector<std::string> Replacing(const std::string& folder) const {
        std::vector<std::string> args = CreateArgs(folder);
        args.push_back("--replace");
        return args;
    }
};
INSTANTIATE_TEST_SUITE_P(Postgres, CatalogsInUse, testing::Values(TestEngine::Postgres));

TEST_P(CatalogsInUse, AReplacementIsRefusedWhileTheProgramIsConnected) {
    MakeTwoFolders();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(Market(First())).exitCode, 0);
    const std::string rows = DailyRows();
    const std::map<std::string, std::string> second = Snapshot(Second());
    {
        QSqlDatabase users = ProgramSession(QStringLiteral("program-users"), kUserCatalog);
        QSqlDatabase daily =
            ProgramSession(QStringLiteral("program-daily"), PriceCatalogName(kDailyCatalog));
        QSqlQuery named(users);
        ASSERT_TRUE(named.exec(QStringLiteral(
            "SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()")));
        ASSERT_TRUE(named.next());
        EXPECT_EQ(named.value(0).toString().toStdString(), "kabuto");

        const ToolRun refused = Run(Replacing(Second()), CreateInput());
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        const std::string user = Env("KABUTO_PG_USER");
        for (const std::string& part :
             {std::string("2 other sessions are connected to them"),
              "kabuto from 127.0.0.1 as " + user + " on " + kUserCatalog,
              "kabuto from 127.0.0.1 as " + user + " on " + PriceCatalogName(kDailyCatalog),
              std::string("; nothing was changed. --replace drops every table in them: end the "
                          "programs that use them (Kabuto included) first")})
            EXPECT_TRUE(Contains(refused.err, part)) << part << "\n" << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(DailyRows(), rows);
        EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
        EXPECT_EQ(Snapshot(Second()), second);
        users.close();
        daily.close();
    }
    const ToolRun replaced = Run(Replacing(Second()), CreateInput());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(DailyRows(), "0");
}

}  // namespace
}  // namespace install_edges_cases
