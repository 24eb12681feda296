// ctest-labels: signin
#include "views/logon_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "foundation/settings.h"
#include "foundation/signin.h"
#include "platform/atomic_file.h"
#include "support/modal.h"
#include "ui/progress_window.h"
#include "views/logon_fixture.h"

namespace {

// Runs step; a sign-in window it opens is cancelled at once. True when one opened.
bool OpensSignInWindow(const std::function<void()>& step) {
    // The flag is set by the timer's handler, which runs only while step spins an event loop, such
    // as the one a modal window's exec runs; a step that opens no window returns false.
    bool opened = false;
    QTimer watch;
    // Every 10 ms the handler looks at the active modal widget; the timer is local, so it stops
    // when this function returns.
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        // Any other modal window is left open, so a step that shows one must be answered elsewhere
        // or it never returns.
        if (modal == nullptr || modal->objectName() != "FRM_Logon") return;
        opened = true;
        // Cancelling ends the sign-in window's loop, which lets step go on and return.
        modal->findChild<QPushButton*>("CMD_cancel")->click();
    });
    watch.start();
    step();
    return opened;
}

TEST_F(LogonWindow, OpensWithTheDownloadPairAndItsControls) {
    FRM_Logon window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("ﾕｰｻﾞｰ認証"));
    auto* uid = window.findChild<QLineEdit*>("TXT_UID");
    auto* upw = window.findChild<QLineEdit*>("TXT_UPW");
    auto* save = window.findChild<QCheckBox*>("CHK_SavePW");
    ASSERT_TRUE(uid && upw && save);
    ASSERT_TRUE(window.findChild<QPushButton*>("CMD_OK") &&
                window.findChild<QPushButton*>("CMD_cancel"));
    EXPECT_EQ(uid->text(), QStringLiteral("ABC123"));
    EXPECT_EQ(upw->text(), QStringLiteral("pw0001"));
    EXPECT_EQ(upw->echoMode(), QLineEdit::Password);
    // Every typed character of the password shows as "*".
    EXPECT_EQ(upw->displayText(), QStringLiteral("******"));
    EXPECT_EQ(uid->maxLength(), 100);
    EXPECT_EQ(upw->maxLength(), 100);
    EXPECT_TRUE(save->isChecked());
    EXPECT_EQ(save->text(), QString::fromUtf8("ﾊﾟｽﾜｰﾄﾞを保存する。"));
    EXPECT_EQ(window.findChild<QPushButton*>("CMD_cancel")->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
    EXPECT_EQ(window.findChild<QPushButton*>("CMD_OK")->text(), QStringLiteral("OK"));
    QStringList labels;
    for (const QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
    for (const char* text :
         {"ﾃﾞｰﾀにアクセスするには、IDとﾊﾟｽﾜｰﾄﾞの入力が必要です。", "ﾛｸﾞｲﾝID：",
          "英数半角文字 （例：ABC123）", "ﾊﾟｽﾜｰﾄﾞ：", "英数半角文字 （例：******）",
          "※入力された文字は表示されませんので、正しく入力してください。",
          "※設定された値はﾕｰｻﾞｰ設定画面にて確認できます。"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
}

TEST_F(LogonWindow, OkTrimsTheTextsAndSavesThePairWhenAsked) {
    struct Case {
        bool save;
        const char* expectedLogonId;
    };
    // Without 保存, LogonInfo keeps "saved", CHK_DGAuto becomes 0 and no settings file is written;
    // with it, the trimmed "user9" replaces the saved ID and the file appears.
    for (const Case c : {Case{false, "saved"}, Case{true, "user9"}}) {
        // Reset each round so that each case starts from the same saved pair.
        Signin().LogonInfo = {"saved", "savedpw"};
        FRM_Logon window;
        window.show();
        // Type selects the whole box first, so the blanks around "user9" and "pass9" reach the
        // window and OK must trim them.
        Type(window.findChild<QLineEdit*>("TXT_UID"), QStringLiteral("  user9 "));
        Type(window.findChild<QLineEdit*>("TXT_UPW"), QStringLiteral(" pass9  "));
        window.findChild<QCheckBox*>("CHK_SavePW")->setChecked(c.save);
        QTest::mouseClick(window.findChild<QPushButton*>("CMD_OK"), Qt::LeftButton);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_FALSE(window.Cancelled());
        EXPECT_EQ(Signin().DownloadLogon.UserId, "user9");
        EXPECT_EQ(Signin().DownloadLogon.Password, "pass9");
        EXPECT_EQ(Signin().LogonInfo.UserId, c.expectedLogonId) << c.save;
        EXPECT_EQ(Settei().Record.UserSettei.CHK_DGAuto, c.save ? 1 : 0);
        EXPECT_EQ(FileExists(folder_.File(kSetteiFileName)), c.save);
    }
    // Start-up reads the saved pair back from the settings file.
    LogonPair saved;
    // Clearing the in-memory record first makes the check depend on the file alone, not on values
    // the window left in memory.
    Settei() = SetteiState{};
    LoadSettei(saved);
    EXPECT_EQ(saved.UserId, "user9");
    EXPECT_EQ(saved.Password, "pass9");
}

TEST_F(LogonWindow, CancelChangesNothing) {
    // A nonzero start shows that opening the window resets CancelRequested to 0; ｷｬﾝｾﾙ then sets
    // it to -1.
    Progress().CancelRequested = 5;
    FRM_Logon window;
    window.show();
    EXPECT_EQ(Progress().CancelRequested, 0);
    Type(window.findChild<QLineEdit*>("TXT_UID"), QStringLiteral("other"));
    QTest::mouseClick(window.findChild<QPushButton*>("CMD_cancel"), Qt::LeftButton);
    EXPECT_TRUE(window.Cancelled());
    EXPECT_EQ(Progress().CancelRequested, -1);
    EXPECT_FALSE(FileExists(folder_.File(kSetteiFileName)));
    EXPECT_EQ(Signin().DownloadLogon.UserId, "ABC123");
    EXPECT_EQ(Signin().LogonInfo.UserId, "saved");
}

TEST_F(LogonWindow, StartUpAsksUnlessTheIdAndThePasswordAreBothSaved) {
    struct Case {
        LogonPair saved;
        bool asks;
    };
    // Only the last case, with both the ID and the password non-empty, skips the window.
    const Case cases[] = {
        {{"", ""}, true},
        {{"someone", ""}, true},  // an empty password saved once must not lock the user out
        {{"", "pw"}, true},
        {{"someone", "pw"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.UserId + "/" + c.saved.Password);
        Signin().LogonInfo = c.saved;
        // AskForSignIn runs as the watched step, so any sign-in window it opens is cancelled and
        // the call returns.
        EXPECT_EQ(OpensSignInWindow(AskForSignIn), c.asks);
        // A cancelled window leaves the pair the settings file holds: here none.
        EXPECT_EQ(Signin().LogonInfo.UserId, c.asks ? "" : c.saved.UserId);
    }
}

TEST_F(LogonWindow, ModalWindowReturnsWhenAnswered) {
    // The answer is registered before the call because ShowLogonWindowModal blocks until the
    // window is answered.
    AnswerNextModalNamed(QString::fromUtf8("FRM_Logon"), [](QWidget* modal) {
        ASSERT_EQ(modal->objectName(), QStringLiteral("FRM_Logon"));
        QTest::mouseClick(modal->findChild<QPushButton*>("CMD_OK"), Qt::LeftButton);
    });
    ShowLogonWindowModal();
    // CHK_SavePW starts checked, so OK on the boxes as opened copies the download pair
    // "ABC123"/"pw0001" into LogonInfo.
    EXPECT_EQ(Signin().LogonInfo.UserId, "ABC123");
    EXPECT_EQ(Signin().LogonInfo.Password, "pw0001");
}

}  // namespace
