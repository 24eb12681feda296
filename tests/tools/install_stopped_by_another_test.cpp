// ctest-labels: tools edges
// A command of kabuto-install stopped by a kill in a folder, and the next one there run by
// another user. Root's command in a user's folder keeps its journal in a folder of the user's,
// as every file it makes there: the user's program does not start on what it half replaced,
// and the user's next command puts it back. A stopped command of another user, which this
// user may not put back, is refused by this user's command (exit status 2, naming the user)
// and by the program's start, and changes nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/database.h"
#include "foundation/settings.h"
#include "foundation/startup.h"
#include "installation.h"
#include "platform/app_path.h"
#include "platform/folder_lock.h"
#include "support/acting_user.h"
#include "support/byte_process.h"
#include "support/checkout_paths.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = BinaryDir() + "/kabuto-install";
// An issue of the synthetic market: code 1301 on market 211.
constexpr const char* kMemoIssue = "1301211";

std::string TextOf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class StoppedByAnother : public ::testing::Test {
  protected:
    void SetUp() override {
        // The other user must reach the folders under it.
        ASSERT_EQ(chmod(base_.path().toLocal8Bit().constData(), 0755), 0);
        for (const bool users : {false, true}) {
            runtime_[users] = base_.path().toStdString() + (users ? "/run-user/" : "/run-root/");
            ASSERT_EQ(mkdir(runtime_[users].c_str(), 0700), 0);
            if (users) ASSERT_TRUE(GiveToOtherUser(runtime_[users]));
        }
        folder_ = base_.path().toStdString() + "/installed/";
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        ASSERT_TRUE(GiveToOtherUser(folder_));
        previous_ = AppPath();
        SetAppPath(folder_);
    }
    void TearDown() override {
        ReleaseInstanceLock();
        ResetDatabase();
        SetAppPath(previous_);
    }

    std::vector<std::pair<std::string, std::string>> Environment(bool asUser,
                                                                 const std::string& pause) const {
        std::vector<std::pair<std::string, std::string>> extra = {
            {"XDG_RUNTIME_DIR", runtime_[asUser]}, {"HOME", runtime_[asUser]}, {"TMPDIR", "/tmp"}};
        if (!pause.empty()) extra.emplace_back("KABUTO_INSTALL_TEST_PAUSE", pause);
        return extra;
    }
    std::vector<std::string> Command(std::vector<std::string> args, bool asUser) const {
        args.insert(args.begin(), kTool);
        return asUser ? AsOtherUser(args) : args;
    }
    ByteRun Tool(const std::vector<std::string>& args, bool asUser = false) const {
        return RunBytes(Command(args, asUser), Environment(asUser, ""));
    }
    // The command run until it pauses at step, where a SIGKILL ends it.
    void Killed(const std::vector<std::string>& args, bool asUser, const std::string& step) {
        const std::string err = base_.path().toStdString() + "/killed.err";
        const pid_t pid = StartBytes(Command(args, asUser), Environment(asUser, step), err);
        ASSERT_GT(pid, 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (TextOf(err).find("test pause at " + step) == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, SIGKILL);
        WaitBytes(pid, 60);
        ASSERT_NE(TextOf(err).find("test pause at " + step), std::string::npos) << TextOf(err);
    }

    // The user's installation: a user, a small market and a memo on one of its issues.
    void UsersInstallation() {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"create", folder_},
              std::vector<std::string>{"user", folder_, "keeper", "pw-keeper"},
              std::vector<std::string>{"market", folder_, "3", "20"}}) {
            const ByteRun run = Tool(args, true);
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
        std::string error;
        ASSERT_TRUE(RunCatalogSql(Daily(), "UPDATE TBL銘柄属性 SET メモ = 'memo' WHERE 銘柄ID = ?",
                                  {std::string(kMemoIssue)}, nullptr, error))
            << error;
        ResetDatabase();
        ASSERT_EQ(Memo(), "memo");
    }
    std::string Daily() const {
        return CatalogConnectionString(SqlitePrefix(folder_), PriceCatalogName(kDailyCatalog));
    }
    std::string Memo() const {
        RecordsetPtr row;
        std::string error;
        if (!RunCatalogSql(Daily(), "SELECT メモ FROM TBL銘柄属性 WHERE 銘柄ID = ?",
                           {std::string(kMemoIssue)}, &row, error))
            return error;
        ResetDatabase();
        if (row->RecordCount() != 1) return "no row";
        row->MoveFirst();
        return row->Text(0);
    }
    std::vector<std::string> Users() const {
        RecordsetPtr rows;
        std::string error;
        std::vector<std::string> users;
        if (!RunCatalogSql(CatalogConnectionString(SqlitePrefix(folder_), kUserCatalog),
                           "SELECT velm_user_id FROM velm_user_test ORDER BY velm_user_test_id", {},
                           &rows, error))
            return {error};
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) users.push_back(rows->Text(0));
        ResetDatabase();
        return users;
    }
    // Every entry of the folder with its bytes (a folder's as "(folder)"), hidden ones included.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_))
            found[entry.path().string()] = entry.is_directory() ? "(folder)" : TextOf(entry.path());
        return found;
    }
    static std::map<std::string, std::string> WithoutLock(
        std::map<std::string, std::string> files) {
        std::erase_if(files,
                      [](const auto& entry) { return entry.first.ends_with("kabuto.lock"); });
        return files;
    }
    int HiddenFolders() const { return static_cast<int>(InstallFoldersIn(folder_).size()); }
    // The program's start on the folder, as the user starts it.
    InstanceLock ProgramStart(bool asUser, LockFailure& failure) {
        InstanceLock taken = InstanceLock::Failed;
        {
            std::optional<ActingUser> acting;
            if (asUser) acting.emplace();
            taken = TakeInstanceLock(&failure);
        }
        ReleaseInstanceLock();
        return taken;
    }

    QTemporaryDir base_;
    std::string runtime_[2];
    std::string folder_;
    std::string previous_;
};

TEST_F(StoppedByAnother, RootsKilledReplacementInAUsersFolderIsPutBackByTheUser) {
    UsersInstallation();
    ASSERT_FALSE(HasFatalFailure());
    Killed({"demo", folder_, "--replace"}, false, "analysed");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(Memo(), "memo") << "the replacement was under way";
    ASSERT_EQ(HiddenFolders(), 1);
    EXPECT_EQ(OwnerOf(InstallFoldersIn(folder_).front().Path), OtherUser());

    LockFailure failure;
    EXPECT_EQ(ProgramStart(true, failure), InstanceLock::InstallStopped);

    const ByteRun next = Tool({"user", folder_, "bob", "pw-bob"}, true);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(next.err.find("an earlier demo in " + folder_ +
                            " was ended before it finished; what it had changed is put back now"),
              std::string::npos)
        << next.err;
    EXPECT_EQ(Memo(), "memo");
    EXPECT_EQ(Users(), (std::vector<std::string>{"keeper", "bob"}));
    EXPECT_EQ(HiddenFolders(), 0);
    EXPECT_EQ(ProgramStart(true, failure), InstanceLock::Taken);
}

TEST_F(StoppedByAnother, AnotherUsersStoppedCommandIsRefusedNamingTheUser) {
    UsersInstallation();
    ASSERT_FALSE(HasFatalFailure());
    Killed({"demo", folder_, "--replace"}, true, "set-aside");
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> left = Snapshot();
    const std::string user = UserNameOf(kOtherUid);

    const ByteRun root = Tool({"user", folder_, "carl", "pw-carl"});
    EXPECT_EQ(root.exitCode, 2) << root.err;
    EXPECT_NE(root.err.find("a kabuto-install command of " + user + " was stopped in " + folder_),
              std::string::npos)
        << root.err;
    EXPECT_NE(root.err.find("nothing was changed. Run the next kabuto-install command in " +
                            folder_ + " as " + user),
              std::string::npos)
        << root.err;
    // The killed command's lock file, which no one holds, is taken over and let go of.
    EXPECT_EQ(WithoutLock(Snapshot()), WithoutLock(left));

    LockFailure failure;
    EXPECT_EQ(ProgramStart(false, failure), InstanceLock::InstallStopped);
    EXPECT_EQ(failure.StoppedBy, user);
    EXPECT_NE(InstallCommandStoppedMessage(failure.StoppedBy).find("ユーザー「" + user + "」"),
              std::string::npos);

    const ByteRun own = Tool({"user", folder_, "bob", "pw-bob"}, true);
    EXPECT_EQ(own.exitCode, 0) << own.err;
    EXPECT_NE(own.err.find("what it had changed is put back now"), std::string::npos) << own.err;
    EXPECT_EQ(Memo(), "memo");
    EXPECT_EQ(Users(), (std::vector<std::string>{"keeper", "bob"}));
}

}  // namespace
