// ctest-labels: tools edges
// The undo of a kabuto-install command takes back only its own work, on SQLite: a folder it
// made goes only when nothing else is left in it, and what someone else changed after a kill
// (the program used on the folder before the next command) is neither put back over nor
// removed, and what the command had set aside is kept under a name the tool gives.
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <functional>

#include "install_edges_fixture.h"

namespace install_edges_cases {
namespace {

class UndoOfOwnWork : public InstallEdges {
  protected:
    static void Write(const std::string& path, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, bytes, error)) << error;
    }
    static bool Missing(const std::string& path) {
        return !QFileInfo::exists(QString::fromStdString(path));
    }
    // What the program's 銘柄修正 stores: a memo on an issue's row of the daily catalog of the
    // installation in folder.
    static void StoreMemo(const std::string& folder, const std::string& memo) {
        const std::string prefix = SqlitePrefix(folder);
        std::string error;
        EXPECT_TRUE(RunCatalogSql(CatalogConnectionString(prefix, PriceCatalogName(kDailyCatalog)),
                                  "UPDATE TBL銘柄属性 SET メモ = ? WHERE (銘柄ID = ?)",
                                  {memo, std::string("1301211")}, nullptr, error))
            << error;
        ResetDatabase();
    }
    static std::string Memo(const std::string& folder) {
        RecordsetPtr row;
        std::string error;
        const std::string prefix = SqlitePrefix(folder);
        if (!RunCatalogSql(CatalogConnectionString(prefix, PriceCatalogName(kDailyCatalog)),
                           "SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = '1301211'", {}, &row,
                           error))
            return error;
        ResetDatabase();
        row->MoveFirst();
        return row->Eof() ? "(no row)" : FieldText(row->Field(0));
    }
    // The folder where the tool says it kept what the command had set aside; "" when none.
    static std::string KeptFolder(const std::string& told) {
        const std::string start = "what was there before it is kept in ";
        const size_t at = told.find(start);
        if (at == std::string::npos) return "";
        const size_t from = at + start.size();
        return told.substr(from, told.find_first_of(";\n", from) - from);
    }
};
INSTANTIATE_TEST_SUITE_P(Sqlite, UndoOfOwnWork, testing::Values(TestEngine::Sqlite));

// A demo into NEW/sub/inst with NEW missing, stopped while the user saves a file of their own
// in a folder it made and another command makes a whole installation in NEW/other: the undo
// removes the demo's files and each folder it made that is then empty, and leaves the rest,
// naming it.
TEST_P(UndoOfOwnWork, AFolderItMadeGoesOnlyWhenNothingElseIsInIt) {
    const struct {
        const char* what;
        int signal;
        const char* userFile;  // under NEW
        const char* leftFolder;
        const char* holdings;
    } cases[] = {
        {"stopped, a file in the topmost folder", SIGINT, "note.txt", "", "note.txt, other/"},
        {"killed, a file in the topmost folder", SIGKILL, "note.txt", "", "note.txt, other/"},
        {"stopped, a file in the command's folder", SIGTERM, "sub/inst/mine.txt", "sub/inst/",
         "mine.txt"},
        {"killed, a file in the command's folder", SIGKILL, "sub/inst/mine.txt", "sub/inst/",
         "mine.txt"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = folder_.File("new" + std::to_string(round++) + "/");
        const std::string inst = top + "sub/inst/";
        const std::string other = top + "other/";
        ToolOptions options;
        options.pauseAt = "filling";
        PausedTool demo;
        ASSERT_TRUE(demo.Start({"demo", inst}, options));
        Write(top + c.userFile, "the user's own");
        const ToolRun second = Run({"demo", other});
        ASSERT_EQ(second.exitCode, 0) << second.err;
        const std::map<std::string, std::string> otherBefore = Snapshot(other);

        const ToolRun stopped = demo.Signal(c.signal);
        EXPECT_EQ(stopped.signal, c.signal);
        const std::string left =
            top + c.leftFolder + " is left, as it holds what demo did not " + "make: " + c.holdings;
        std::string told = stopped.err;
        if (c.signal == SIGKILL) {
            // A write of the demo's that the kill cut short leaves its temporary file.
            Write(inst + kATecFileName + ".tmpAbC123", "half");
            const ToolRun next = Run({"user", inst, "keeper", "pw"});
            EXPECT_EQ(next.exitCode, 1) << next.err;
            EXPECT_TRUE(Contains(
                next.err, "was ended before it finished; " + left + "; nothing else was done"))
                << next.err;
            told = next.err;
        } else {
            EXPECT_TRUE(Contains(
                told, std::string("demo was stopped by SIG") + sigabbrev_np(c.signal) + " ("))
                << told;
            EXPECT_TRUE(Contains(told, left)) << told;
        }
        EXPECT_FALSE(Contains(told, "as they were before it")) << told;
        // The user's file and the other installation as they were; of the demo nothing.
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(top + c.userFile, bytes));
        EXPECT_EQ(bytes, "the user's own");
        EXPECT_EQ(Snapshot(other), otherBefore);
        const std::string userFile = c.userFile;
        for (const auto& [name, contents] : Snapshot(top))
            EXPECT_TRUE(name.rfind("other", 0) == 0 || name == userFile ||
                        userFile.rfind(name + "/", 0) == 0)
                << name;
        EXPECT_EQ(Missing(top + "sub"), std::string(c.leftFolder).empty());
        const ToolRun user = Run({"user", other, "bob", "pw"});
        EXPECT_EQ(user.exitCode, 0) << user.err;
    }
}

// demo --replace killed when its new installation is whole, the program then used on the
// folder (a memo stored), then the next command: nothing is put back over the catalog the
// user has worked in; what the demo had set aside is kept where the tool says, and the command
// ends without doing its own work. The one after it works on the installation as it is.
TEST_P(UndoOfOwnWork, NothingIsPutBackOverWhatChangedAfterAKill) {
    InstallInUse();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dir = folder_.Path();
    const std::map<std::string, std::string> before = Snapshot(dir);
    const ToolRun killed = RunStopped({"demo", dir, "--replace"}, "analysed", SIGKILL);
    EXPECT_EQ(killed.signal, SIGKILL);
    StoreMemo(dir, "the user's memo");

    const ToolRun next = Run({"user", dir, "bob", "pw"});
    EXPECT_EQ(next.exitCode, 1) << next.err;
    const std::string daily = SqliteCatalogFile(SqlitePrefix(dir), PriceCatalogName(kDailyCatalog));
    EXPECT_TRUE(Contains(next.err, "was ended before it finished; " + daily +
                                       " has changed since demo wrote it, so all that demo left "
                                       "stays as it is; what was there before it is kept in " +
                                       dir + "before-demo-"))
        << next.err;
    EXPECT_TRUE(Contains(next.err, "; nothing else was done")) << next.err;
    EXPECT_EQ(Memo(dir), "the user's memo");
    EXPECT_EQ(Users(), (UserRows{{"demo", "kabuto"}}));
    // What the demo set aside, kept whole: the installation there before it.
    const std::string kept = KeptFolder(next.err);
    ASSERT_FALSE(kept.empty()) << next.err;
    const std::map<std::string, std::string> keptFiles = Snapshot(kept);
    for (const std::string& catalog : InstallationCatalogs()) {
        const std::string name = catalog + ".sqlite3";
        ASSERT_TRUE(keptFiles.count(name)) << name;
        EXPECT_EQ(keptFiles.at(name), before.at(name)) << name;
    }
    EXPECT_EQ(keptFiles.at(kSettei2FileName), before.at(kSettei2FileName));
    EXPECT_EQ(keptFiles.count("journal"), 0u);

    const ToolRun after = Run({"user", dir, "bob", "pw"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(Users(), (UserRows{{"demo", "kabuto"}, {"bob", "pw"}}));
    EXPECT_EQ(Memo(dir), "the user's memo");
    EXPECT_EQ(Snapshot(kept), keptFiles);
}

// The same for the other commands and what they write: a market whose catalogs were copied,
// a create whose settei2.ini the user edited, a file the command made that the user changed.
// Without a change after the kill, the next command puts back all, as before.
TEST_P(UndoOfOwnWork, EachCommandLeavesWhatChangedAfterItsKill) {
    // An installation with a user, and with a market when asked.
    const auto install = [](const std::string& folder, bool market) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        ASSERT_EQ(Run({"create", folder}).exitCode, 0);
        ASSERT_EQ(Run({"user", folder, "keeper", "pw-keeper"}).exitCode, 0);
        if (market) {
            ASSERT_EQ(Run({"market", folder, "3", "20"}).exitCode, 0);
        }
    };
    const std::string fresh = folder_.File("fresh/");
    const std::string made = folder_.File("made/");
    const std::string other = folder_.File("other/");
    const std::string inUse = folder_.File("in-use/");
    const std::string untouched = folder_.File("untouched/");
    install(fresh, false);
    install(other, false);
    install(inUse, true);
    install(untouched, true);
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string folder;
        const char* step;
        std::function<void()> change;  // what the user does after the kill; none when empty
        std::string changed;           // the file the tool names
        bool kept;                     // whether something set aside is kept
    } cases[] = {
        {"a market, the program used after its analysis",
         {"market", fresh, "3", "20"},
         fresh,
         "analysed",
         [&] { StoreMemo(fresh, "memo"); },
         SqliteCatalogFile(SqlitePrefix(fresh), PriceCatalogName(kDailyCatalog)),
         true},
        {"a create into a new folder, its settei2.ini edited",
         {"create", made},
         made,
         "catalogs-made",
         // The user points it at another installation.
         [&] {
             std::string error;
             EXPECT_TRUE(WriteSettei2(made, SqlitePrefix(other), error)) << error;
         },
         made + kSettei2FileName,
         false},
        {"a demo replacing one in use, its settings file written by the user",
         {"demo", inUse, "--replace"},
         inUse,
         "user-added",
         [&] { Write(inUse + kSetteiFileName, "the user's own"); },
         inUse + kSetteiFileName,
         true},
        {"a demo replacing one in use, nothing changed after it",
         {"demo", untouched, "--replace"},
         untouched,
         "analysed",
         {},
         "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = Snapshot(c.folder);
        EXPECT_EQ(RunStopped(c.args, c.step, SIGKILL).signal, SIGKILL);
        const std::map<std::string, std::string> leftByKill = Snapshot(c.folder);
        if (c.change) c.change();
        const std::map<std::string, std::string> changed = Snapshot(c.folder);
        const ToolRun next = Run({"user", c.folder, "keeper", "pw"});
        EXPECT_EQ(next.exitCode, 1) << next.err;
        if (!c.change) {
            EXPECT_TRUE(Contains(next.err, EndedNote(c.args[0], c.folder))) << next.err;
            EXPECT_EQ(Snapshot(c.folder), before);
            continue;
        }
        EXPECT_TRUE(Contains(next.err, c.changed + " has changed since " + c.args[0] +
                                           " wrote it, so all that " + c.args[0] +
                                           " left stays as it is"))
            << next.err;
        EXPECT_EQ(Contains(next.err, "what was there before it is kept in " + c.folder + "before-" +
                                         c.args[0] + "-"),
                  c.kept)
            << next.err;
        // Everything as the user left it, and what was set aside beside it.
        const std::string kept = KeptFolder(next.err);
        const std::map<std::string, std::string> now =
            kept.empty() ? Snapshot(c.folder)
                         : Without(Snapshot(c.folder),
                                   kept.substr(c.folder.size(), kept.size() - c.folder.size() - 1));
        EXPECT_EQ(now, WithoutKilledCommand(changed));
        EXPECT_NE(now, WithoutKilledCommand(leftByKill));
        // The next command works on what is there.
        const ToolRun after = Run({"user", c.folder, "keeper2", "pw"});
        EXPECT_EQ(after.exitCode, 0) << after.err;
    }
}

// The runtime folders of killed commands go, but a folder of the user's that only looks like
// one stays with what it holds.
TEST_P(UndoOfOwnWork, AFolderOfTheUsersNamedAsARuntimeFolderStays) {
    const std::string temp = folder_.File("tmp/");
    const std::string users = temp + "kabuto-install-master/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(users)));
    Write(users + "notes.txt", "the user's own");
    ToolOptions options;
    options.withoutRuntimeFolder = true;
    options.tempFolder = temp;
    const ToolRun run = Run({"create", folder_.Path()}, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(users + "notes.txt", bytes));
    EXPECT_EQ(bytes, "the user's own");
}

}  // namespace
}  // namespace install_edges_cases
