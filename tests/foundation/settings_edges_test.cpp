// ctest-labels: settings edges
// The settings record at its edges: a sign-in with a character the code page cannot hold,
// and a stored copy count outside the print dialog's range.
#include <gtest/gtest.h>

#include <cstdint>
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

TEST_F(SetteiEdgesTest, AStoredCopyCountOutsideTheDialogsRangePrintsOneCopy) {
    LogonPair logon;
    InitSettei(logon);
    ASSERT_TRUE(SaveSettei(logon));
    const std::string good = FileBytes();
    const int64_t at = SetteiImageOffset(Settei().Record, "PrintSettei.TXT_Count");
    ASSERT_GT(at, 0);
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 1}, {-3, 1}, {32768, 1}, {INT32_MAX, 1}, {1, 1}, {32767, 32767}, {12, 12},
    };
    for (auto [stored, loaded] : cases) {
        SCOPED_TRACE(stored);
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(at) + i] =
                static_cast<char>((static_cast<uint32_t>(stored) >> (8 * i)) & 0xFF);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(Path(), bytes, error)) << error;
        Settei() = SetteiState{};
        LoadSettei(logon);  // the strict sink fails on any message
        InitPrintSettei();
        EXPECT_EQ(Settei().Record.PrintSettei.TXT_Count, loaded);
        EXPECT_EQ(Settei().PrintJob.TXT_Count, loaded);
        // The file keeps what it holds until the next save.
        EXPECT_EQ(FileBytes(), bytes);
    }
}
