// ctest-labels: dialogs edges
// The number boxes of the settings dialogs, the manual analysis dialog and the issue search
// against a text that comes other than by typing, by every way a user brings one: what a box
// cannot take is refused whole and told once with the box's own message.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "foundation/state.h"
#include "screening/issue_search_window.h"
#include "screening/manual_analysis_window.h"
#include "screening/user_settings_window.h"
#include "support/paste_ways.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "ui/input_boxes.h"

namespace {

template <typename Window>
std::unique_ptr<QWidget> Loaded() {
    auto window = std::make_unique<Window>();
    window->Load();
    return window;
}

// A window, shown as its command shows it, with its number boxes, each of 4 characters.
const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> open;
    std::vector<const char*> boxes;
    const char* refusal;
    bool fullWidth;  // a code pasted in full-width digits goes in
} kWindows[] = {
    {"ﾕｰｻﾞｰ設定",
     Loaded<FRM_ユーザ設定>,
     {"TXT_注目Min", "TXT_注目Max"},
     kNotNumericMessage,
     false},
    {"手動分析", Loaded<FRM_手動分析>, {"TXT_注目Min", "TXT_注目Max"}, kNotNumericMessage, false},
    {"銘柄検索",
     [] { return std::make_unique<FRM_銘柄検索>(); },
     {"TXT_Code"},
     kBadCodeMessage,
     true},
};

}  // namespace

TEST(DialogNumberBoxPaste, EveryNumberBoxRefusesAPasteItCannotTakeWithItsMessage) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    TempAppFolder folder;
    LogonPair logon;
    LoadSettei(logon);
    for (const auto& w : kWindows) {
        SCOPED_TRACE(w.name);
        const std::unique_ptr<QWidget> window = w.open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ScriptedSink sink;
        for (const char* name : w.boxes) {
            SCOPED_TRACE(name);
            auto* box = window->findChild<QLineEdit*>(QString::fromUtf8(name));
            ASSERT_NE(box, nullptr);
            // Usable, as ticking its condition makes it; the settings dialog keeps the tab of
            // its watch numbers out of reach, but binds them all the same.
            for (QWidget* control = box; control != window.get(); control = control->parentWidget())
                control->setEnabled(true);
            const QString one = QStringLiteral("1");
            for (const char* unfit : {"2222", "x", "-1", "2\n", "1.5", "1 2"})
                ExpectEveryWayRefuses(box, one, QString::fromLatin1(unfit), w.refusal, sink);
            ExpectEveryWayTakes(box, one, QStringLiteral("234"), sink);
            const QString fullWidth = QStringLiteral("３０１");
            if (w.fullWidth) {
                ExpectEveryWayTakes(box, one, fullWidth, sink);
            } else {
                ExpectEveryWayRefuses(box, one, fullWidth, w.refusal, sink);
            }
        }
    }
}
