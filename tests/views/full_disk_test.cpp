// ctest-labels: lineedit charts signin edges
// The views' writes on a full disk: a line or barrier save under a full SQLite catalog gives
// the engine's one message and the program's own, keeps the panel and stores nothing; the
// sign-in window's 保存 that cannot write the settings file keeps the window open and keeps
// no pair for a later save to write.
#include "support/full_disk.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <functional>

#include "foundation/issue_edit_queue.h"
#include "foundation/settings.h"
#include "foundation/signin.h"
#include "line_panel_fixture.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "support/temp_folder.h"
#include "support/transaction_probe.h"
#include "views/logon_window.h"

namespace {

class FullDiskLines : public LinePanelFixture {
  protected:
    void DrawLine() {
        Press(18);
        Click(Record().Count - 5);
    }
    void DrawBarrier() {
        window->MenuItem("MNU_関門")->trigger();
        EnterBarrier();
    }
    size_t Stored() { return StoredSlots(101).size() + StoredBarriers(101).size(); }

    FullDisk disk_;
};

TEST_F(FullDiskLines, ASaveOnAFullDiskKeepsThePanelAndSavesOnceThereIsRoom) {
    const struct {
        const char* name;
        std::function<void()> draw;
    } saves[] = {{"a line", [this] { DrawLine(); }}, {"a barrier", [this] { DrawBarrier(); }}};
    Open(5);
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const size_t before = Stored();
        const size_t shown = sink.Shown().size();
        save.draw();
        ASSERT_TRUE(ShasenKanmonEditing());
        sink.Expect(MsgKind::Warn, kErrDiskFull).Expect(MsgKind::Warn, kUpdateFailedMessage);
        disk_.Fill();
        EditPanel().Button("CMD_OK")->click();
        disk_.Free();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), shown + 2) << "the engine's words and the program's";
        EXPECT_TRUE(ShasenKanmonEditing());
        EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
        EXPECT_EQ(Stored(), before);

        EditPanel().Button("CMD_OK")->click();
        EXPECT_FALSE(ShasenKanmonEditing());
        EXPECT_EQ(Stored(), before + 1);
    }
}

TEST(FullDiskSignIn, ASaveThatFailedKeepsTheWindowAndNoPair) {
    TempAppFolder folder;
    ScriptedSink sink;
    LogonPair none;
    LoadSettei(none);
    Signin().LogonInfo = {"saved", "savedpw"};
    const UserSettei settingsBefore = Settei().Record.UserSettei;
    FRM_Logon window;
    window.show();
    window.findChild<QLineEdit*>("TXT_UID")->setText(QStringLiteral("typed"));
    window.findChild<QLineEdit*>("TXT_UPW")->setText(QStringLiteral("typedpw"));
    auto* ok = window.findChild<QPushButton*>("CMD_OK");
    sink.Expect(MsgKind::Warn, kErrDiskFull);
    InjectAtomicWriteFault(0, ENOSPC);
    ok->click();
    ClearAtomicWriteFault();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(FileExists(AppPath() + kSetteiFileName));
    EXPECT_EQ(Signin().LogonInfo.UserId, "saved");
    EXPECT_EQ(Settei().Record.UserSettei.CHK_DGAuto, settingsBefore.CHK_DGAuto);

    // Without 保存 the pair signs in for this run only, and the next save of the settings
    // writes none of it.
    window.findChild<QCheckBox*>("CHK_SavePW")->setChecked(false);
    ok->click();
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(SaveSettei(Signin().LogonInfo));
    LogonPair stored;
    LoadSettei(stored);
    EXPECT_EQ(stored.UserId, "saved");
    EXPECT_EQ(stored.Password, "savedpw");
}

}  // namespace
