// ctest-labels: multiview edges
// The main frame's toolbar in the multi-issue views, through every way into them: the
// issue-count items by mouse and by keys, the previous and next steps by toolbar, menu and
// keys, the display-count items, a resize and the return from a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "support/modal.h"
#include "views/chart_view_fixture.h"
#include "views/chart_window.h"

namespace {

// Buttons shown in every view but the list, and those shown in the list only.
constexpr int kChartButtons[] = {3, 18, 24, 25};
constexpr int kListButtons[] = {2, 16, 17, 21, 22, 23};
// The buttons of the commands a multi-issue view refuses: ﾃﾞｰﾀ表, 検索, 注目, 斜線.
constexpr int kRefusedButtons[] = {12, 14, 15, 18};
constexpr int kPrint = 19;

class MultiToolbarTest : public ChartViewFixture {
  protected:
    void Choose(int kind, const char* item) { FindChartWindow(kind)->MenuItem(item)->trigger(); }
    // The keys of the frame's menus: the menu bar's access key, then the open menus'.
    static void Keys(const std::vector<std::pair<int, Qt::KeyboardModifiers>>& keys) {
        for (const auto& [key, modifiers] : keys) {
            QWidget* target = QApplication::activePopupWidget();
            QTest::keyClick(target ? target : static_cast<QWidget*>(&MainFrame()),
                            static_cast<Qt::Key>(key), modifiers);
        }
    }
    // What the toolbar shows in a multi-issue view.
    static void ExpectMultiToolbar(const std::string& way) {
        MDF_メイン& frame = MainFrame();
        for (int code : kChartButtons)
            EXPECT_TRUE(frame.ToolbarButton(code)->isVisible()) << way << " button " << code;
        for (int code : kListButtons)
            EXPECT_FALSE(frame.ToolbarButton(code)->isVisible()) << way << " button " << code;
        for (int code : kRefusedButtons)
            EXPECT_FALSE(frame.ToolbarButton(code)->isEnabled()) << way << " button " << code;
        EXPECT_TRUE(frame.ToolbarButton(kPrint)->isEnabled()) << way;
    }
};

TEST_F(MultiToolbarTest, EveryWayIntoAMultiIssueViewGreysTheButtonsOfItsGreyMenus) {
    SelectRows(1, 12);
    struct Way {
        const char* name;
        std::function<void(int kind)> go;
    };
    const auto nine = [this](int kind) { Choose(kind, "MNU_表示銘柄数009"); };
    const Way ways[] = {
        {"issue-count item", nine},
        {"issue-count keys",
         [](int) {
             // 表示(&V), 表示銘柄数(&D), then down from 1銘柄 to 4銘柄.
             Keys({{Qt::Key_V, Qt::AltModifier},
                   {Qt::Key_D, Qt::NoModifier},
                   {Qt::Key_Down, Qt::NoModifier},
                   {Qt::Key_Return, Qt::NoModifier}});
         }},
        {"toolbar next",
         [&](int kind) {
             nine(kind);
             Press(25);
         }},
        {"toolbar previous",
         [&](int kind) {
             nine(kind);
             Press(25);
             Press(24);
         }},
        {"menu next",
         [&](int kind) {
             nine(kind);
             Choose(kind, "MNU_次銘柄");
         }},
        {"keys next and previous",
         [&](int kind) {
             nine(kind);
             Keys({{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}});
         }},
        {"display-count item",
         [&](int kind) {
             nine(kind);
             Choose(kind, "MNU_表示本数01");
         }},
        {"resize",
         [&](int kind) {
             nine(kind);
             MainFrame().resize(1100, 760);
             for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
         }},
        {"dialog",
         [&](int kind) {
             nine(kind);
             AnswerNextModalNamed(QStringLiteral("FRM_バージョン情報"),
                                  [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
             Choose(kind, "MNU_バージョン情報");
         }},
    };
    for (int kind = 4; kind <= 7; ++kind) {
        for (const Way& way : ways) {
            const std::string trace = std::to_string(kind) + " " + way.name;
            SCOPED_TRACE(trace);
            MainFrame().resize(1200, 800);
            // The keys reach the frame only while it is the active window.
            MainFrame().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&MainFrame()));
            Press(kind);
            ASSERT_EQ(Views().ViewKind, kind);
            way.go(kind);
            ASSERT_EQ(Views().ViewKind, kind + 100);
            ExpectMultiToolbar(trace);
        }
    }
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
