// ctest-labels: signin edges
// The sign-in boxes hold at most 100 characters and keep what they draw, by every way a text
// comes: a longer text is cut to its first 100 characters, never between the halves of a
// pair; a line end comes in as the blank the box draws for it; a NUL is refused whole and told
// once. A pair saved with such a character is read as the boxes keep it.
#include <QLineEdit>

#include "support/paste_ways.h"
#include "support/scripted_sink.h"
#include "support/virtual_display.h"
#include "views/logon_fixture.h"
#include "views/logon_window.h"

namespace {

TEST_F(LogonWindow, TheSignInBoxesCutALongTextWholeAndKeepWhatTheyDraw) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    FRM_Logon window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ScriptedSink sink;
    for (const char* name : {"TXT_UID", "TXT_UPW"}) {
        SCOPED_TRACE(name);
        auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr);
        ExpectEveryWayKeepsWhatItDraws(box, QStringLiteral("demo"), true, sink);
    }
}

// A pair that the window once saved as pasted, a line end or a NUL within it.
TEST_F(LogonWindow, ASavedPairIsReadAsTheBoxesKeepIt) {
    Settei().Record.UserSettei.CHK_DGAuto = 1;
    ASSERT_TRUE(SaveSettei({"de\nmo", std::string("kab\0uto", 7)}));
    LogonPair read;
    LoadSettei(read);
    EXPECT_EQ(read.UserId, "de mo");
    EXPECT_EQ(read.Password, "kab uto");
}

}  // namespace
