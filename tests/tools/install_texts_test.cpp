// ctest-labels: tools edges
// What kabuto-install writes into "settei2.ini", a code page 932 file: a folder it could not
// keep as given is refused, naming the character, before any catalog is created. (The demo
// names its folder "./" there, which any folder keeps.)
#include <filesystem>

#include "install_tool_cases.h"

// The cases of the header run in install_tool_test and install_tool_pg_test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InstallTool);

namespace {

class InstallTexts : public InstallTool {};
INSTANTIATE_TEST_SUITE_P(Sqlite, InstallTexts, testing::Values(TestEngine::Sqlite));

TEST_P(InstallTexts, AFolderTheConnectionFileCannotKeepIsRefusedBeforeAnythingIsCreated) {
    namespace fs = std::filesystem;
    struct Case {
        const char* folder;
        const char* named;  // in the message, with its code
    };
    const Case cases[] = {{"café", "\"é\" (U+00E9)"}, {"株😀", "\"😀\" (U+1F600)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = fs::path(folder_.Path()) / c.folder;
        ASSERT_TRUE(fs::create_directory(folder));
        const ToolRun run = Run({"create", folder.string() + "/"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(folder)) << "nothing was created";
    }
    // A Japanese folder is kept as it is, and the catalogs are found through it.
    const fs::path japanese = fs::path(folder_.Path()) / "株価データ";
    ASSERT_TRUE(fs::create_directory(japanese));
    const std::string dir = japanese.string() + "/";
    ASSERT_EQ(Run({"create", dir}).exitCode, 0);
    EXPECT_EQ(Run({"user", dir, "alice", "pw"}).exitCode, 0);
}

}  // namespace
