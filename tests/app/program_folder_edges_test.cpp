// ctest-labels: app edges
// The program's folder as users have it: a user catalog the user made read-only is opened
// read-only, so the sign-in that cannot record itself says so and ends; a folder named in
// bytes that are not UTF-8 (code page 932, as an archive of another system unpacks it) is
// the program's folder as it is, and the program starts, signs in and out there; root's run
// in the build folder of a user's checkout (`sudo ./scripts/run`) leaves nothing of root's
// there, however it ends, so the user's own scripts go on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/main_sequence.h"
#include "foundation/database.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "installation.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "platform/folder_lock.h"
#include "support/acting_user.h"
#include "support/byte_process.h"
#include "support/checkout_paths.h"
#include "support/file_facts.h"
#include "support/fresh_state.h"
#include "support/market_fixture.h"
#include "support/saved_sign_in.h"
#include "support/scripted_sink.h"
#include "views/main_frame.h"

namespace {

namespace fs = std::filesystem;

// login_flg of the user id in the user catalog of folder, read with the engine itself, which
// takes the folder's bytes as they are; "" when it cannot be read.
std::string LoginFlag(const std::string& folder, const char* id) {
    const std::string file = SqliteCatalogFile(SqlitePrefix(folder), kUserCatalog);
    sqlite3* db = nullptr;
    std::string flag;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT login_flg FROM velm_user_test WHERE velm_user_id=?", -1,
                               &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, id, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW)
                flag = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return flag;
}

// The demo installation in folder, its sign-in saved so that the program starts without asking,
// and the program beside it.
void MakeDemoFolder(const std::string& folder) {
    const ByteRun made = RunBytes({BinaryDir() + "/kabuto-install", "demo", folder});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string previous = AppPath();
    SetAppPath(folder);
    SaveSignIn("demo", "kabuto");
    SetAppPath(previous);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    fs::copy_file(BinaryDir() + "/kabuto", folder + "kabuto");
}

// Whether the demo user is signed in, in the folder's user catalog, within two minutes.
bool SignedInSoon(const std::string& folder) {
    for (int wait = 0; wait < 1200 && LoginFlag(folder, "demo") != "1"; ++wait) QTest::qWait(100);
    return LoginFlag(folder, "demo") == "1";
}

TEST(ProgramFolder, ASignInThatCannotRecordItselfInAReadOnlyUserCatalogEnds) {
    MarketFixture market(TestEngine::Sqlite, MarketFixture::SmallMarket(), false);
    KABUTO_REQUIRE_MARKET(market);
    SetProgramEnd([] {});
    ResetAllState();
    SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
    DisconnectAllCatalogs();
    const std::string user = SqliteCatalogFile(market.Prefix(), kUserCatalog);
    ASSERT_EQ(chmod(user.c_str(), 0444), 0);
    const std::string before = BytesOf(user);
    {
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kErrPermissionDenied);
        EXPECT_FALSE(Main());
        EXPECT_TRUE(sink.AllShown());
    }
    EXPECT_FALSE(MainFrameExists());
    EXPECT_TRUE(BytesOf(user) == before) << "the user catalog was written";
    EXPECT_EQ(ModeOf(user), 0444u);
    EXPECT_EQ(LoginFlag(market.Path(), MarketFixture::kUserId), "0");
    ReleaseInstanceLock();
    SetProgramEnd(nullptr);
    DisconnectAllCatalogs();
}

TEST(ProgramFolder, AFolderNamedInCodePage932IsTheProgramsFolderAsItIs) {
    QTemporaryDir base;
    const std::string parent = base.path().toStdString() + "/";
    // "日本語" in code page 932.
    const std::string folder = parent + "\x93\xfa\x96\x7b\x8c\xea/";
    MakeDemoFolder(folder);
    ASSERT_FALSE(HasFatalFailure());

    const std::string err = parent + "kabuto.err";
    const pid_t program = StartBytes({folder + "kabuto"}, {{"QT_QPA_PLATFORM", "offscreen"}}, err);
    ASSERT_GT(program, 0);
    EXPECT_TRUE(SignedInSoon(folder)) << "the program did not sign in";
    kill(program, SIGTERM);
    EXPECT_EQ(WaitBytes(program, 120), 0);
    EXPECT_EQ(LoginFlag(folder, "demo"), "0") << "the program did not sign out";
    EXPECT_TRUE(FileExists(folder + "memo.ini"));
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kabuto.err", "\x93\xfa\x96\x7b\x8c\xea"}))
        << "nothing made under another name";
}

TEST(ProgramFolder, RootsRunInAUsersBuildFolderLeavesNothingOfRootsHoweverItEnds) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as sudo gives it";
    QTemporaryDir base;
    ASSERT_EQ(chmod(base.path().toLocal8Bit().constData(), 0755), 0);
    const std::string checkout = base.path().toStdString() + "/checkout/";
    const std::string build = checkout + "build";
    const std::string folder = build + "/program/";
    ASSERT_TRUE(fs::create_directories(folder));
    for (const std::string& path : {checkout, build, folder}) ASSERT_TRUE(GiveToOtherUser(path));
    // What scripts/run does under sudo: the demo installation made by root's install tool, and
    // the program linked into the folder and given to the user.
    MakeDemoFolder(folder);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(GiveToOtherUser(folder + "kabuto"));
    ASSERT_EQ(RootsPathsUnder(checkout), "") << "before the program's start";

    const std::string err = base.path().toStdString() + "/kabuto.err";
    for (const auto& [end, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGKILL, "SIGKILL"}}) {
        SCOPED_TRACE(name);
        // Each start makes its lock anew, as in a fresh clone.
        fs::remove(folder + kFolderLockFileName);
        const pid_t program =
            StartBytes({folder + "kabuto"}, {{"QT_QPA_PLATFORM", "offscreen"}}, err);
        ASSERT_GT(program, 0);
        EXPECT_TRUE(SignedInSoon(folder)) << "the program did not sign in";
        EXPECT_EQ(OwnerOf(folder + kFolderLockFileName), OtherUser()) << "while it runs";
        kill(program, end);
        // The request ends it as its close does; the kill leaves no status.
        EXPECT_EQ(WaitBytes(program, 120), end == SIGTERM ? 0 : -1);
        EXPECT_EQ(RootsPathsUnder(checkout), "") << "root's paths in the user's checkout";
        const ByteRun check =
            RunBytes(AsOtherUser({SourceDir() + "/scripts/build-owner", "check", build}));
        EXPECT_EQ(check.exitCode, 0) << check.err;
        EXPECT_EQ(check.err, "");
    }
    // The user's own start takes over the lock root's killed program left. Root's kill left the
    // session signed in, so the start asks whether to sign in again; the end request answers
    // no, and the program ends as it would on that answer, its catalogs closed.
    const pid_t users =
        StartBytes(AsOtherUser({folder + "kabuto"}), {{"QT_QPA_PLATFORM", "offscreen"}}, err);
    ASSERT_GT(users, 0);
    const std::string named = std::to_string(users) + "\n";
    std::string lock;
    for (int wait = 0; wait < 1200 && lock.rfind(named, 0) != 0; ++wait) {
        QTest::qWait(100);
        ReadWholeFile(folder + kFolderLockFileName, lock);
    }
    EXPECT_EQ(lock.substr(0, named.size()), named) << "the user's program did not take the lock";
    kill(users, SIGTERM);
    EXPECT_EQ(WaitBytes(users, 120), 0);
}

}  // namespace
