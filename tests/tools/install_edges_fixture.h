#pragma once
// What the tests of kabuto-install meeting what is there look at: a folder's every file, the
// market's rows, and an installation in use.
#include <libpq-fe.h>

#include <QDir>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/connection_string.h"
#include "foundation/settings.h"
#include "install_tool_fixture.h"
#include "platform/file_errors.h"
#include "screening/atec_file.h"

namespace install_edges_cases {

class InstallEdges : public InstallTool {
  protected:
    // Every file, link and folder under folder, hidden ones included: a file by its bytes, a
    // link by its target.
    static std::map<std::string, std::string> Snapshot(const std::string& folder) {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> found;
        std::error_code failed;
        if (!fs::exists(folder, failed)) return found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(entry.path(), folder).string();
            if (entry.is_symlink()) {
                found[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_directory()) {
                found[name] = "(folder)";
            } else {
                std::string bytes;
                ReadWholeFile(entry.path().string(), bytes);
                found[name] = bytes;
            }
        }
        return found;
    }
    // A snapshot without the entries whose names start with start.
    static std::map<std::string, std::string> Without(std::map<std::string, std::string> files,
                                                      const std::string& start) {
        std::erase_if(files,
                      [&start](const auto& entry) { return entry.first.rfind(start, 0) == 0; });
        return files;
    }
    // A snapshot without what a killed command leaves for the next one to remove: its hidden
    // folder and its lock file, which no one holds then.
    static std::map<std::string, std::string> WithoutKilledCommand(
        std::map<std::string, std::string> files) {
        return Without(Without(std::move(files), ".kabuto-install-"), "kabuto.lock");
    }
    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // The rows of the tables a market fills, and the issues among them, in the catalogs that
    // the folder's settei2.ini names.
    static int64_t MarketRows(int64_t* issues = nullptr) {
        int64_t issueRows = 0;
        int64_t rows = 0;
        std::string error;
        EXPECT_TRUE(CountMarketRows(GetSettei2(), issueRows, rows, error)) << error;
        ResetDatabase();
        if (issues) *issues = issueRows;
        return rows;
    }
    // What the next command in folder says first of an earlier command that a kill ended there.
    static std::string EndedNote(const std::string& command, const std::string& folder,
                                 bool changed = true) {
        return "kabuto-install: an earlier " + command + " in " + folder +
               " was ended before it finished" +
               (changed ? "; what it had changed is put back now" : "; it had changed nothing");
    }
    // An installation in use: a user and a small market.
    void InstallInUse() {
        const ToolRun fresh = CreateFresh();
        ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
        ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
        const ToolRun market = Run({"market", folder_.Path(), "3", "20"});
        ASSERT_EQ(market.exitCode, 0) << market.err;
    }
};

// An installation on the throwaway PostgreSQL server, looked at from outside the tool.
class FailedServerInstall : public InstallEdges {
  protected:
    // The server keeps its catalogs from one test to the next.
    void TearDown() override {
        std::string error;
        RunCatalogSql(Catalog(PriceCatalogName(kMonthlyCatalog).c_str()),
                      "DROP VIEW IF EXISTS kept_view", {}, nullptr, error);
        InstallEdges::TearDown();
    }
    static std::string Catalog(const char* name) {
        return CatalogConnectionString(PostgresTestPrefix(), name);
    }
    static void OnServer(const std::string& catalog, const std::string& statement) {
        std::string error;
        EXPECT_TRUE(RunCatalogSql(catalog, statement, {}, nullptr, error)) << error;
        ResetDatabase();
    }
    static std::vector<std::string> ServerCatalogs() {
        std::vector<std::string> present;
        std::string error;
        EXPECT_TRUE(FindInstallationCatalogs(PostgresTestPrefix(), present, error)) << error;
        ResetDatabase();
        return present;
    }
    // The daily rows of the market, which the first catalog replaced would take.
    static std::string DailyRows() {
        RecordsetPtr count;
        std::string error;
        if (!RunCatalogSql(Catalog(PriceCatalogName(kDailyCatalog).c_str()),
                           "SELECT COUNT(*) FROM TBL日次", {}, &count, error))
            return error;
        ResetDatabase();
        return count->Text(0);
    }
    // A create on a server without the catalogs, killed once it has made them.
    void KillACreateThatMadeTheCatalogs() {
        std::string error;
        for (const std::string& catalog : InstallationCatalogs())
            ASSERT_TRUE(DropPostgresCatalog(PostgresTestPrefix(), catalog, error)) << error;
        ResetDatabase();
        ToolOptions options;
        options.input = CreateInput();
        const ToolRun killed = RunStopped(CreateArgs(), "catalogs-made", SIGKILL, options);
        EXPECT_EQ(killed.signal, SIGKILL);
        EXPECT_EQ(ServerCatalogs(), InstallationCatalogs());
    }
    std::vector<std::string> CreateReplacing() const {
        std::vector<std::string> args = CreateArgs();
        args.push_back("--replace");
        return args;
    }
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
    // The tool run with args while a session of the test's own holds a lock on catalog (lock,
    // taken in a transaction), and sent Ctrl+C once it waits on it: its run, and whether it
    // ended within 20 s, while the lock was still held.
    static ToolRun CtrlCWhileWaiting(const std::vector<std::string>& args,
                                     const ToolOptions& options, const std::string& catalog,
                                     const char* lock, bool& endedInTime) {
        endedInTime = false;
        const ConnectionFields fields = ParseConnectionString(PostgresTestPrefix());
        const std::string host = ConnectionField(fields, "host");
        const std::string port = ConnectionField(fields, "port");
        const std::string user = ConnectionField(fields, "user id");
        const std::string password = ConnectionField(fields, "password");
        const char* const keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* const values[] = {host.c_str(),     port.c_str(),    user.c_str(),
                                      password.c_str(), catalog.c_str(), nullptr};
        // A session of its own, which the tool's start, closing this thread's connections, keeps.
        const std::unique_ptr<PGconn, void (*)(PGconn*)> holder(PQconnectdbParams(keys, values, 0),
                                                                PQfinish);
        const auto run = [&holder](const char* statement) {
            PGresult* result = PQexec(holder.get(), statement);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
            return ok;
        };
        ToolRun ended;
        if (!run("BEGIN") || !run(lock)) {
            ADD_FAILURE() << PQerrorMessage(holder.get());
            return ended;
        }
        QProcess tool;
        if (!StartTool(tool, args, options)) return ended;
        const auto waited = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (WaitingForLocks() < 1 && std::chrono::steady_clock::now() < waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(WaitingForLocks(), 1) << "the tool waits on the lock";
        ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
        endedInTime = tool.waitForFinished(20000);
        EXPECT_TRUE(run("ROLLBACK"));
        ResetDatabase();
        if (!endedInTime) tool.waitForFinished(60000);
        return Ended(tool);
    }
};

// Two folders whose settei2.ini name the same catalogs of the throwaway PostgreSQL server, as
// two PCs of a shared server have them.
class TwoFoldersOnOneServer : public FailedServerInstall {
  protected:
    std::string First() const { return folder_.Path(); }
    std::string Second() const { return folder_.File("second/"); }
    // The catalogs on the server, with a user and no market, named by both folders.
    void MakeTwoFolders() {
        const ToolRun fresh = CreateFresh();
        ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
        ASSERT_EQ(Run({"user", First(), "keeper", "pw-keeper"}).exitCode, 0);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Second())));
        std::string error;
        ASSERT_TRUE(WriteSettei2(Second(), PostgresTestPrefix(), error)) << error;
    }
    std::vector<std::string> Market(const std::string& folder) const {
        return {"market", folder, "3", "20"};
    }
    ToolOptions Paused(const char* step) const {
        ToolOptions options;
        options.pauseAt = step;
        options.input = CreateInput();
        return options;
    }
};

}  // namespace install_edges_cases
