// ctest-labels: settings edges
// The settings record at its edges: a sign-in with a character the code page cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings.h"
#include "foundation/settings_fields.h"
#include "platform/atomic_file.h"
#include "support/temp_folder.h"

namespace {

class SetteiEdgesTest : public ::testing::Test {
  protected:
    std::string Path() const { return folder_.File(kSetteiFileName); }
    std::string FileBytes() const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(Path(), bytes));
        return bytes;
    }

    TempAppFolder folder_;
};

}  // namespace

TEST_F(SetteiEdgesTest, ASignInTheCodePageCannotHoldIsRefusedAndTheSavedOneStays) {
    LogonPair logon;
    InitSettei(logon);
    logon = {"user01", "secret"};
    ASSERT_TRUE(SaveSettei(logon));
    const std::string saved = FileBytes();
    const UserSettei before = Settei().Record.UserSettei;

    const LogonPair cases[] = {
        {"user😀", "secret"},         // outside the Basic Multilingual Plane
        {"user01", "secret\u0E01"},  // Thai: no code in the code page
    };
    for (const LogonPair& c : cases) {
        SCOPED_TRACE(c.UserId + " " + c.Password);
        LogonPair typed = c;
        EXPECT_FALSE(ScrambleLogon(-1, typed));
        EXPECT_EQ(Settei().Record.UserSettei.SavedUserId, before.SavedUserId);
        EXPECT_EQ(Settei().Record.UserSettei.SavedPassword, before.SavedPassword);
        ASSERT_TRUE(SaveSettei(typed));
        EXPECT_TRUE(FileBytes() == saved) << "the saved sign-in changed";
    }
    LogonPair loaded;
    LoadSettei(loaded);
    EXPECT_EQ(loaded.UserId, "user01");
    EXPECT_EQ(loaded.Password, "secret");
}
