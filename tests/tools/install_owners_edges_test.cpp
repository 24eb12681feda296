// ctest-labels: tools edges
// kabuto-install and the files of the user's folder. Run by root in a folder another user owns
// (sudo), every file it makes there is that user's, the catalogs included, and the user's own
// next command writes them. A catalog the user made read-only is refused before anything
// changes, naming it, with exit status 2, whatever the command. A folder named in bytes that
// are not UTF-8 (code page 932, as an archive of another system unpacks it) is taken as its
// bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/database.h"
#include "foundation/settings.h"
#include "installation.h"
#include "platform/atomic_file.h"
#include "screening/atec_file.h"
#include "support/acting_user.h"
#include "support/byte_process.h"
#include "support/checkout_paths.h"
#include "support/file_facts.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = BinaryDir() + "/kabuto-install";
// "日本語" in code page 932: not UTF-8.
const std::string kCp932Name = "\x93\xfa\x96\x7b\x8c\xea";

std::vector<std::string> Catalogs() {
    return {PriceCatalogName(kDailyCatalog), PriceCatalogName(kWeeklyCatalog),
            PriceCatalogName(kMonthlyCatalog), kUserCatalog};
}

std::string CatalogFile(const std::string& folder, const std::string& catalog) {
    return SqliteCatalogFile(SqlitePrefix(folder), catalog);
}

// Every entry under folder, its own name first, as paths.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(entry.path().string());
    return entries;
}

class InstallOwners : public ::testing::Test {
  protected:
    void SetUp() override {
        // The other user must reach the folders under it.
        ASSERT_EQ(chmod(base_.path().toLocal8Bit().constData(), 0755), 0);
        // A runtime folder of each user's own, as a session gives one.
        for (const bool users : {false, true}) {
            runtime_[users] = Made(users ? "runtime-user/" : "runtime-root/", users);
            ASSERT_EQ(chmod(runtime_[users].c_str(), 0700), 0);
        }
    }
    // A folder under the test's own; the other user's when asked.
    std::string Made(const std::string& name, bool users) {
        const std::string folder = base_.path().toStdString() + "/" + name;
        EXPECT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
        if (users) EXPECT_TRUE(GiveToOtherUser(folder));
        return folder;
    }
    ByteRun Tool(std::vector<std::string> args, bool asUser = false) {
        args.insert(args.begin(), kTool);
        return RunBytes(asUser ? AsOtherUser(args) : args, {{"XDG_RUNTIME_DIR", runtime_[asUser]},
                                                            {"HOME", runtime_[asUser]},
                                                            {"TMPDIR", "/tmp"}});
    }

    QTemporaryDir base_;
    std::string runtime_[2];
};

TEST_F(InstallOwners, RootsCommandsInAUsersFolderLeaveEveryFileTheUsers) {
    // The user made the installation; root fills its market.
    const std::string installed = Made("installed/", true);
    const ByteRun created = Tool({"create", installed}, true);
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const ByteRun market = Tool({"market", installed, "3", "30"});
    ASSERT_EQ(market.exitCode, 0) << market.err;
    EXPECT_TRUE(FileExists(installed + kSetteiFileName));
    EXPECT_TRUE(FileExists(installed + kATecFileName));
    for (const std::string& entry : Entries(installed))
        EXPECT_EQ(OwnerOf(entry), OtherUser()) << entry;
    const ByteRun next = Tool({"user", installed, "bob", "pw-bob"}, true);
    EXPECT_EQ(next.exitCode, 0) << next.err;

    // Root makes a whole installation in the user's empty folder.
    const std::string demo = Made("demo/", true);
    const ByteRun made = Tool({"demo", demo});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const std::string& catalog : Catalogs())
        EXPECT_TRUE(FileExists(CatalogFile(demo, catalog))) << catalog;
    for (const std::string& entry : Entries(demo)) EXPECT_EQ(OwnerOf(entry), OtherUser()) << entry;
}

TEST_F(InstallOwners, ACatalogTheUserMadeReadOnlyIsRefusedByEveryCommand) {
    const std::string folder = Made("installed/", false);
    const ByteRun created = Tool({"create", folder});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const struct {
        std::vector<std::string> args;
        std::string catalog;  // made read-only
    } cases[] = {
        {{"demo", folder, "--replace"}, PriceCatalogName(kDailyCatalog)},
        {{"create", folder, "--replace"}, kUserCatalog},
        {{"user", folder, "alice", "pw-alice"}, kUserCatalog},
        {{"market", folder, "3", "30"}, PriceCatalogName(kWeeklyCatalog)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + ", " + c.catalog);
        const std::string file = CatalogFile(folder, c.catalog);
        const unsigned mode = ModeOf(file);
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        std::vector<std::string> before;
        for (const std::string& catalog : Catalogs())
            before.push_back(BytesOf(CatalogFile(folder, catalog)));
        const std::vector<std::string> entries = Entries(folder);
        const ByteRun run = Tool(c.args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
        std::vector<std::string> after;
        for (const std::string& catalog : Catalogs())
            after.push_back(BytesOf(CatalogFile(folder, catalog)));
        EXPECT_TRUE(after == before) << "no catalog changed";
        EXPECT_EQ(Entries(folder), entries) << "nothing made, nothing left";
        EXPECT_EQ(ModeOf(file), 0444u);
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
    }
}

TEST_F(InstallOwners, AFolderNamedInCodePage932IsTakenAsItsBytes) {
    const std::string parent = Made("unpacked/", false);
    const std::string folder = parent + kCp932Name + "/";
    const ByteRun made = Tool({"demo", folder});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kCp932Name}) << "no other folder was made";
    for (const std::string& catalog : Catalogs())
        EXPECT_TRUE(FileExists(CatalogFile(folder, catalog))) << catalog;
    for (const std::string file : {kSettei2FileName, kSetteiFileName, kATecFileName})
        EXPECT_TRUE(FileExists(folder + file)) << file;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind(".kabuto-install-", 0), 0u)
            << "the command's hidden folder is gone";
}

}  // namespace
