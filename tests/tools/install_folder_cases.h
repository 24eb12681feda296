#pragma once
// The folder kabuto-install is given: a relative one is taken from where the command runs,
// and one it cannot use is refused before any catalog is created, changed or dropped.
#include <QDir>
#include <fstream>

#include "foundation/settings.h"
#include "install_tool_fixture.h"
#include "platform/app_path.h"
#include "platform/file_errors.h"
#include "screening/atec_file.h"

namespace install_folder_cases {

class InstallFolder : public InstallTool {};

TEST_P(InstallFolder, ARelativeFolderIsTakenFromWhereEveryCommandRuns) {
    const std::string relative = "a/prog";
    const std::string program = folder_.File(relative + "/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program)));
    std::vector<std::string> create = CreateArgs(relative);
    if (GetParam() == TestEngine::Postgres) create.push_back("--replace");
    const ToolRun created = Run(create, CreateInput(), folder_.Path());
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const ToolRun user = Run({"user", relative, "alice", "pw-alice"}, {}, folder_.Path());
    EXPECT_EQ(user.exitCode, 0) << user.err;
    const ToolRun market = Run({"market", relative, "3", "20"}, {}, folder_.Path());
    EXPECT_EQ(market.exitCode, 0) << market.err;

    for (const std::string file : {kSettei2FileName, kSetteiFileName, kATecFileName})
        EXPECT_TRUE(FileExists(program + file)) << file;
    if (GetParam() == TestEngine::Sqlite) {
        EXPECT_TRUE(FileExists(program + kUserCatalog + ".sqlite3"));
        EXPECT_FALSE(QDir(QString::fromStdString(program + "a")).exists());
    }
    // The program, run from its own folder, finds the catalogs the tool made.
    SetAppPath(program);
    EXPECT_EQ(Users(), (UserRows{{"alice", "pw-alice"}}));
}

TEST_P(InstallFolder, AFolderItCannotUseIsRefusedBeforeAnyCatalogIsTouched) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw"}).exitCode, 0);
    std::ofstream(folder_.File("plain")) << "a file, not a folder\n";

    std::vector<std::string> createMissing = CreateArgs("missing/prog");
    createMissing.push_back("--replace");
    std::vector<std::string> createOnFile = CreateArgs("plain/prog");
    createOnFile.push_back("--replace");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string folder;  // relative to the test's folder, where the command runs
        bool madeOnSqlite;   // SQLite's catalogs need the folder: it is made
    };
    const Case cases[] = {
        {"create, missing folder", createMissing, "missing/prog", true},
        {"create, a file in the path", createOnFile, "plain/prog", false},
        {"demo, a file in the path", {"demo", "plain/prog", "--replace"}, "plain/prog", false},
        {"user, missing folder", {"user", "missing/user", "id", "pw"}, "missing/user", false},
        {"market, missing folder",
         {"market", "missing/market", "3", "20"},
         "missing/market",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool creates = c.args[0] == "create" || c.args[0] == "demo";
        const ToolRun run = Run(c.args, creates ? CreateInput() : "", folder_.Path());
        const std::string settei2 = folder_.File(c.folder + "/" + kSettei2FileName);
        if (c.madeOnSqlite && GetParam() == TestEngine::Sqlite) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_TRUE(FileExists(settei2));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(kErrPathNotFound), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(settei2));
        EXPECT_EQ(Users(), (UserRows{{"keeper", "pw"}})) << "the catalogs in use are kept";
    }
}

// A ';' ends a field of the connection prefix that settei2.ini keeps, and a line break the
// file's line: a folder or credential holding one would be read back cut, naming another
// folder or connection. It is refused by name, and the installation in use is kept.
TEST_P(InstallFolder, AFolderOrCredentialThePrefixWouldCutIsRefused) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw"}).exitCode, 0);
    std::string base = folder_.Path();
    if (base.back() == '/') base.pop_back();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string settei2;  // the folder of the settei2.ini the command would write
        std::string refused = "\";\" (U+003B)";
    };
    std::vector<Case> cases;
    if (GetParam() == TestEngine::Sqlite) {
        cases.push_back({"a folder", {"create", base + ";x", "--replace"}, "", base + ";x/"});
        cases.push_back({"a line break",
                         {"create", base + "\nx", "--replace"},
                         "",
                         base + "\nx/",
                         "\"\n\" (U+000A)"});
    } else {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_.File("other"))));
        std::vector<std::string> cutUser = CreateArgs(folder_.File("other"));
        cutUser.back() += ";x";
        cutUser.push_back("--replace");
        std::vector<std::string> cutPassword = CreateArgs(folder_.File("other"));
        cutPassword.push_back("--replace");
        cases.push_back({"a user", cutUser, CreateInput(), folder_.File("other/")});
        cases.push_back({"a password", cutPassword, Env("KABUTO_PG_PASSWORD") + ";x\n",
                         folder_.File("other/")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = Run(c.args, c.input, folder_.Path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(c.settei2 + kSettei2FileName));
        EXPECT_EQ(Users(), (UserRows{{"keeper", "pw"}})) << "the catalogs in use are kept";
    }
}

// A command line that left its folder out, so that an option stands where the folder goes,
// is a usage error: no folder is made under the option's name, and nothing is created.
TEST_P(InstallFolder, AnOptionWhereTheFolderGoesIsAUsageError) {
    std::vector<std::string> pgFirst = {"create", "--pg"};
    for (const std::string& arg : CreateArgs()) {
        if (arg != "create" && arg != folder_.Path() && arg != "--pg") pgFirst.push_back(arg);
    }
    const std::vector<std::string> lines[] = {
        {"create", "--replace"}, {"demo", "--replace"}, {"create", "--replace", "--pg"}, pgFirst};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.at(1) + (line.size() > 2 ? " " + line.at(2) : ""));
        const ToolRun run = Run(line, CreateInput(), folder_.Path());
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
        for (const char* option : {"--replace", "--pg"})
            EXPECT_FALSE(QDir(QString::fromStdString(folder_.File(option))).exists()) << option;
    }
}

}  // namespace install_folder_cases
