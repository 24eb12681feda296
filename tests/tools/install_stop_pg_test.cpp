// ctest-labels: tools pg edges
// kabuto-install ended on its way, on the throwaway PostgreSQL server: Ctrl+C ends a create
// that waits on a lock another session holds, without waiting for it, and changes nothing; a
// market stopped or killed is taken out; catalogs a killed create made are dropped by the next
// command of the tool in its folder.
#include <libpq-fe.h>

#include <QProcess>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

class StoppedServerInstall : public FailedServerInstall {
  protected:
    // The sessions of the server that wait for a lock.
    static int WaitingForLocks() {
        RecordsetPtr count;
        std::string error;
        if (!RunCatalogSql(Catalog("postgres"), "SELECT COUNT(*) FROM pg_locks WHERE NOT granted",
                           {}, &count, error))
            return -1;
        count->MoveFirst();
        return static_cast<int>(FieldNumber(count->Field(0)));
    }
};
INSTANTIATE_TEST_SUITE_P(Postgres, StoppedServerInstall, testing::Values(TestEngine::Postgres));

// The replacement waits to drop a table that another session has locked, as it would while the
// program holds it: Ctrl+C cancels the wait, and the lock is still held when the tool has ended.
TEST_P(StoppedServerInstall, CtrlCEndsACreateThatWaitsOnALock) {
    InstallInUse();
    ASSERT_FALSE(HasFatalFailure());
    const std::string rows = DailyRows();
    const std::map<std::string, std::string> folder = Snapshot(folder_.Path());
    // A session of its own, which the tool's start, closing this thread's connections, keeps.
    const std::string monthly = PriceCatalogName(kMonthlyCatalog);
    const std::string host = Env("KABUTO_PG_HOST"), port = Env("KABUTO_PG_PORT"),
                      user = Env("KABUTO_PG_USER"), password = Env("KABUTO_PG_PASSWORD");
    const char* const keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* const values[] = {host.c_str(),     port.c_str(),    user.c_str(),
                                  password.c_str(), monthly.c_str(), nullptr};
    const std::unique_ptr<PGconn, void (*)(PGconn*)> holder(PQconnectdbParams(keys, values, 0),
                                                            PQfinish);
    ASSERT_EQ(PQstatus(holder.get()), CONNECTION_OK) << PQerrorMessage(holder.get());
    const auto run = [&holder](const char* statement) {
        PGresult* result = PQexec(holder.get(), statement);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return ok;
    };
    ASSERT_TRUE(run("BEGIN"));
    ASSERT_TRUE(run("LOCK TABLE TBL月次 IN ACCESS SHARE MODE"));

    QProcess tool;
    ToolOptions options;
    options.input = CreateInput();
    ASSERT_TRUE(StartTool(tool, CreateReplacing(), options));
    const auto waited = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WaitingForLocks() < 1 && std::chrono::steady_clock::now() < waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(WaitingForLocks(), 1) << "the create waits on the lock";
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    const bool ended = tool.waitForFinished(60000);
    EXPECT_TRUE(ended) << "the tool ended while the lock was held";
    EXPECT_TRUE(run("ROLLBACK"));
    ResetDatabase();
    if (!ended) tool.waitForFinished(60000);
    const ToolRun stopped = Ended(tool);
    EXPECT_EQ(stopped.signal, SIGINT);
    EXPECT_TRUE(Contains(stopped.err, "create was stopped by SIGINT (Ctrl+C); nothing was changed"))
        << stopped.err;
    EXPECT_EQ(DailyRows(), rows);
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
    EXPECT_EQ(Snapshot(folder_.Path()), folder);
}

TEST_P(StoppedServerInstall, AMarketStoppedOrKilledIsTakenOut) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
    const std::map<std::string, std::string> folder = Snapshot(folder_.Path());
    for (const char* step : {"filled", "analysing"}) {
        SCOPED_TRACE(step);
        const ToolRun stopped = RunStopped({"market", folder_.Path(), "3", "20"}, step, SIGTERM);
        EXPECT_EQ(stopped.signal, SIGTERM);
        EXPECT_TRUE(Contains(stopped.err, "market was stopped by SIGTERM (a kill) and was undone"))
            << stopped.err;
        EXPECT_EQ(MarketRows(), 0);
        EXPECT_EQ(Snapshot(folder_.Path()), folder);

        EXPECT_EQ(RunStopped({"market", folder_.Path(), "3", "20"}, step, SIGKILL).signal, SIGKILL);
        EXPECT_GT(MarketRows(), 0);
        const ToolRun next = Run({"user", folder_.Path(), "keeper", "pw"});
        EXPECT_EQ(next.exitCode, 1) << next.err;
        EXPECT_TRUE(Contains(next.err, EndedNote("market", folder_.Path()))) << next.err;
        EXPECT_EQ(MarketRows(), 0);
        EXPECT_EQ(Snapshot(folder_.Path()), folder);
    }
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}}));
}

TEST_P(StoppedServerInstall, CatalogsAKilledCreateMadeAreDroppedByTheNextCommand) {
    KillACreateThatMadeTheCatalogs();
    ASSERT_FALSE(HasFatalFailure());
    const ToolRun next = Run({"user", folder_.Path(), "keeper", "pw"});
    EXPECT_EQ(next.exitCode, 1) << next.err;
    EXPECT_TRUE(Contains(next.err, EndedNote("create", folder_.Path()))) << next.err;
    EXPECT_TRUE(Contains(next.err, "cannot read settei2.ini")) << next.err;
    EXPECT_TRUE(ServerCatalogs().empty());
    EXPECT_TRUE(Snapshot(folder_.Path()).empty());
}

}  // namespace
}  // namespace install_edges_cases
