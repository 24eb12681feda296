// ctest-labels: dialogs edges
// The sign-in boxes of the user settings hold at most 100 characters and keep what they draw,
// as those of the sign-in window: a longer text is cut to its first 100 characters, never
// between the halves of a pair; a line end comes in as a blank; a NUL is refused and told once.
#include <QLineEdit>

#include "support/paste_ways.h"
#include "support/virtual_display.h"
#include "user_settings_fixture.h"

namespace {

TEST_F(UserSettingsFixture, TheSignInBoxesCutALongTextWholeAndKeepWhatTheyDraw) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    window = std::make_unique<FRM_ユーザ設定>();
    window->Load();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* name : {"TXT_UID", "TXT_UPW"}) {
        SCOPED_TRACE(name);
        auto* box = Get<QLineEdit>(name);
        ASSERT_NE(box, nullptr);
        box->setEnabled(true);
        ExpectEveryWayKeepsWhatItDraws(box, QStringLiteral("demo"), true, sink);
    }
}

}  // namespace
