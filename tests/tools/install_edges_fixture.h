#pragma once
// What the tests of kabuto-install meeting what is there look at: a folder's every file, the
// market's rows, and an installation in use.
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
};

}  // namespace install_edges_cases
