/*
 * Parameterized cases of the InstallTool fixture, each running kabuto-install as a separate
 * process on the engine the test is instantiated with. The first case checks the refusal: create
 * over catalogs that already hold tables exits 1, names --replace and the user catalog, and leaves
 * the users and settei2.ini as they were. The same create with --replace then succeeds and leaves
 * the user catalog empty. The second case checks where the user command takes a password: the
 * command line first, otherwise one line of standard input, where a CRLF or a missing line end is
 * accepted and empty input or an empty line is refused.
 */
#pragma once
// kabuto-install on SQLite (install_tool_test) and on the throwaway PostgreSQL server
// (install_tool_pg_test).
#include "install_tool_fixture.h"

TEST_P(InstallTool, CreateRefusesCatalogsThatHoldTablesUnlessTheyAreReplaced) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(Run({"user", folder_.Path(), "keeper", "pw-keeper"}).exitCode, 0);
    // Read before the second create, so its bytes can be compared after the refusal.
    std::string settei2;
    ASSERT_TRUE(ReadWholeFile(folder_.File(kSettei2FileName), settei2));

    const ToolRun again = Run(CreateArgs(), CreateInput());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("--replace"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find(kUserCatalog), std::string::npos) << again.err;
    EXPECT_EQ(Users(), (UserRows{{"keeper", "pw-keeper"}})) << "the users are kept";
    std::string unchanged;
    ASSERT_TRUE(ReadWholeFile(folder_.File(kSettei2FileName), unchanged));
    EXPECT_EQ(unchanged, settei2);

    std::vector<std::string> replace = CreateArgs();
    replace.push_back("--replace");
    const ToolRun replaced = Run(replace, CreateInput());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_TRUE(Users().empty());
}

TEST_P(InstallTool, APasswordLeftOffTheCommandLineIsReadFromStandardInput) {
    const ToolRun fresh = CreateFresh();
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    // Only when the server's password from stdin was used does settei2.ini hold the test server's
    // prefix.
    if (GetParam() == TestEngine::Postgres)
        EXPECT_EQ(GetSettei2(), PostgresTestPrefix()) << "the server's password came from stdin";
    struct Case {
        std::vector<std::string> idAndPassword;
        std::string input;
        int exitCode;
    };
    const Case cases[] = {
        {{"alice"}, "from-stdin\n", 0},
        {{"bob", "on-the-line"}, "ignored\n", 0},
        {{"carol"}, "no-line-end", 0},
        {{"dave"}, "crlf\r\n", 0},
        {{"erin"}, "", 1},     // the input ends before a line
        {{"frank"}, "\n", 1},  // a user without a password could never sign in
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"user", folder_.Path()};
        args.insert(args.end(), c.idAndPassword.begin(), c.idAndPassword.end());
        const ToolRun run = Run(args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.idAndPassword[0] << ": " << run.err;
    }
    // Erin and frank exited 1 and added no row; bob's stdin line was ignored, as his password was
    // on the line.
    EXPECT_EQ(Users(), (UserRows{{"alice", "from-stdin"},
                                 {"bob", "on-the-line"},
                                 {"carol", "no-line-end"},
                                 {"dave", "crlf"}}));
}
