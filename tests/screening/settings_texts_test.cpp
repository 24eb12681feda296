// ctest-labels: dialogs compoundsearch edges
// The texts the settings windows keep in "Settei.ini", a code page 932 file: a character the
// file cannot keep as typed is refused by name, with nothing saved and the text left in its
// box; what the file keeps reads back unchanged at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>

#include "foundation/settings.h"
#include "foundation/signin.h"
#include "foundation/state.h"
#include "platform/atomic_file.h"
#include "screening/compound_search_window.h"
#include "screening/user_settings_window.h"
#include "support/fresh_state.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "support/typed_texts.h"

namespace {

std::string FileBytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// The window shown and active on a saved "Settei.ini", so that focus moves for real.
template <typename Window>
class SettingsTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAllState();
        Settei().FixedToday =
            std::chrono::year{2024} / std::chrono::month{6} / std::chrono::day{15};
        LogonPair none;
        LoadSettei(none);
        Signin().LogonInfo = {"saved", "savedpw"};
        ASSERT_TRUE(SaveSettei(Signin().LogonInfo));
        window = std::make_unique<Window>();
        window->Load();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        ResetAllState();
    }
    template <typename Control = QLineEdit>
    Control* Get(const char* name) const {
        auto* control = window->template findChild<Control*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Click(const char* name) const {
        QWidget* control = Get<QWidget>(name);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    }
    std::string SavedFile() const { return FileBytes(folder.File(kSetteiFileName)); }
    // The record and the sign-in a fresh start reads from the file.
    static SetteiRecord ReadBack(LogonPair& logon) {
        const SetteiRecord current = Settei().Record;
        LoadSettei(logon);
        SetteiRecord stored = Settei().Record;
        Settei().Record = current;
        return stored;
    }
    // 適用 and OK each refuse the box's text with the message, and store nothing.
    void ExpectRefused(const char* box, const std::string& typed, const std::string& named,
                       const std::string& message) {
        const std::string file = SavedFile();
        for (const char* button : {"CMD_適用", "CMD_OK"}) {
            SCOPED_TRACE(button);
            ScriptedSink sink;
            sink.Expect(MsgKind::Warn, message);
            Click(button);
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), 1u);
            EXPECT_TRUE(window->isVisible()) << "the window stays open";
            EXPECT_EQ(Get(box)->text().toStdString(), typed);
            EXPECT_EQ(Get(box)->selectedText().toStdString(), named);
            EXPECT_TRUE(Get(box)->hasFocus());
            EXPECT_TRUE(SavedFile() == file) << "the file is as it was";
        }
    }

    TempAppFolder folder;
    std::unique_ptr<Window> window;
};

using CompoundSearchTexts = SettingsTexts<FRM_複合検索>;
using UserSettingsTexts = SettingsTexts<FRM_ユーザ設定>;

TEST_F(CompoundSearchTexts, TheNameAndMemoConditionsKeepOnlyWhatTheFileKeeps) {
    window->Tabs()->setCurrentIndex(2);
    QTest::qWait(20);  // the page laid out, so that clicks land on its controls
    Click("CHK_Name");
    Click("CHK_Memo");
    const RefusedText cases[] = {
        {"TXT_Name", "café", "é", "「é」(U+00E9)はシフトJISで保存できない文字です。"},
        {"TXT_Memo", "決算😀", "😀", "「😀」(U+1F600)はシフトJISで保存できない文字です。"},
        {"TXT_Name", "〜ホールディングス", "〜",
         "「〜」(U+301C)はシフトJISで保存できない文字です。"},
    };
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.typed);
        CommitText(Get(c.box), c.typed);
        ExpectRefused(c.box, c.typed, c.named, c.message);
        Get(c.box)->clear();
    }
    EXPECT_EQ(Settei().Record.SearchSettei.Name.Text, "");

    ScriptedSink sink;
    CommitText(Get("TXT_Name"), "髙島屋～");
    CommitText(Get("TXT_Memo"), "①ｶﾅ－\\");
    Click("CMD_適用");
    LogonPair logon;
    const SetteiRecord stored = ReadBack(logon);
    EXPECT_EQ(stored.SearchSettei.Name.Text, "髙島屋～");
    EXPECT_EQ(stored.SearchSettei.Memo.Text, "①ｶﾅ－\\");
    EXPECT_TRUE(sink.Shown().empty());
}

// The sign-in boxes take no input method: text that is not Latin comes by pasting.
TEST_F(UserSettingsTexts, TheSignInKeepsOnlyWhatTheFileKeeps) {
    window->Tabs()->setCurrentIndex(3);
    QTest::qWait(20);
    Click("CHK_DGAuto");
    const auto paste = [this](const char* box, const char* text) {
        Get(box)->setFocus();
        Get(box)->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        QTest::keyClick(Get(box), Qt::Key_V, Qt::ControlModifier);
    };
    const RefusedText cases[] = {
        {"TXT_UID", "usér", "é", "「é」(U+00E9)はシフトJISで保存できない文字です。"},
        {"TXT_UPW", "pass😀word", "😀", "「😀」(U+1F600)はシフトJISで保存できない文字です。"},
        {"TXT_UPW", "¥1000", "¥", "「¥」(U+00A5)はシフトJISで保存できない文字です。"},
    };
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string before = Get(c.box)->text().toStdString();
        paste(c.box, c.typed);
        ExpectRefused(c.box, c.typed, c.named, c.message);
        EXPECT_EQ(Signin().LogonInfo.UserId, "saved");
        EXPECT_EQ(Signin().LogonInfo.Password, "savedpw");
        paste(c.box, before.c_str());
    }

    ScriptedSink sink;
    paste("TXT_UID", "ＡＢＣ１２３");
    paste("TXT_UPW", "ﾊﾟｽ①\\");
    Click("CMD_OK");
    EXPECT_FALSE(window->isVisible());
    LogonPair stored;
    ReadBack(stored);
    EXPECT_EQ(stored.UserId, "ＡＢＣ１２３");
    EXPECT_EQ(stored.Password, "ﾊﾟｽ①\\");
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
