// ctest-labels: signin edges
// The sign-in window's pair, which ﾊﾟｽﾜｰﾄﾞを保存する keeps in "Settei.ini", a code page 932
// file: a character the file cannot keep as typed is refused by name and the window stays
// open, so that the next start never signs in with another pair than this run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "foundation/settings.h"
#include "foundation/signin.h"
#include "platform/atomic_file.h"
#include "support/scripted_sink.h"
#include "support/typed_texts.h"
#include "views/logon_fixture.h"
#include "views/logon_window.h"

namespace {

class SignInTexts : public LogonWindow {
  protected:
    void SetUp() override {
        LogonWindow::SetUp();
        window = std::make_unique<FRM_Logon>();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QLineEdit* Box(const char* name) { return window->findChild<QLineEdit*>(name); }
    void Ok() { QTest::mouseClick(window->findChild<QPushButton*>("CMD_OK"), Qt::LeftButton); }

    std::unique_ptr<FRM_Logon> window;
};

TEST_F(SignInTexts, APairToBeSavedIsRefusedByNameWhenTheFileCannotKeepIt) {
    const RefusedText cases[] = {
        {"TXT_UID", "usér", "é", "「é」(U+00E9)はシフトJISで保存できない文字です。"},
        {"TXT_UPW", "pw😀", "😀", "「😀」(U+1F600)はシフトJISで保存できない文字です。"},
    };
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = Box(c.box)->text();
        CommitText(Box(c.box), c.typed);
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, c.message);
        Ok();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_TRUE(window->isVisible()) << "the window stays open";
        EXPECT_EQ(Box(c.box)->text().toStdString(), c.typed);
        EXPECT_EQ(Box(c.box)->selectedText().toStdString(), c.named);
        EXPECT_TRUE(Box(c.box)->hasFocus());
        EXPECT_EQ(Signin().DownloadLogon.UserId, "ABC123");
        EXPECT_EQ(Signin().LogonInfo.UserId, "saved");
        EXPECT_FALSE(FileExists(folder_.File(kSetteiFileName)));
        Box(c.box)->setText(before);
    }

    // What the file keeps is saved and read back at the next start.
    ScriptedSink sink;
    CommitText(Box("TXT_UID"), "ＵＳＥＲ①");
    CommitText(Box("TXT_UPW"), "ﾊﾟｽ\\");
    Ok();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    LogonPair saved;
    LoadSettei(saved);
    EXPECT_EQ(saved.UserId, "ＵＳＥＲ①");
    EXPECT_EQ(saved.Password, "ﾊﾟｽ\\");
    EXPECT_TRUE(sink.Shown().empty());
}

// A pair that is not to be saved goes into no file: this run signs in with it as typed.
TEST_F(SignInTexts, APairNotToBeSavedIsTakenAsTyped) {
    window->findChild<QCheckBox*>("CHK_SavePW")->setChecked(false);
    CommitText(Box("TXT_UID"), "usér");
    CommitText(Box("TXT_UPW"), "pw😀");
    Ok();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(Signin().DownloadLogon.UserId, "usér");
    EXPECT_EQ(Signin().DownloadLogon.Password, "pw😀");
    EXPECT_FALSE(FileExists(folder_.File(kSetteiFileName)));
}

}  // namespace
