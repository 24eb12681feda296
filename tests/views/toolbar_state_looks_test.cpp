// ctest-labels: pairviews looks
// A toolbar button that stands for a chart window's menu item looks as that item is: one
// the view refuses is drawn disabled, as 印刷 in the four-chart view.
#include <gtest/gtest.h>

#include <QImage>
#include <QToolBar>
#include <algorithm>

#include "views/chart_controls.h"
#include "views/chart_view_fixture.h"

namespace {

// The toolbar buttons whose command a view may refuse: ﾃﾞｰﾀ表, 検索, 注目, 斜線, 印刷.
constexpr int kMenuButtons[] = {12, 14, 15, 18, 19};
constexpr int kPrint = 19;
constexpr int kKagi = 4;

class ToolbarStateLooks : public ChartViewFixture {
  protected:
    // The darkest grey of the button as drawn: its caption's strokes.
    static int DarkestGrey(int code) {
        QWidget* button = MainFrame().Toolbar()->widgetForAction(MainFrame().ToolbarButton(code));
        const QImage drawn = button->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        return darkest;
    }
};

TEST_F(ToolbarStateLooks, MenuButtonsLookAsTheirMenuItemsInEachView) {
    SelectRows(1, 3);
    struct Case {
        int view;
        bool printable;
    };
    const Case cases[] = {{11, false}, {kKagi, true}, {8, true}, {11, false}, {3, true}};
    for (const Case& c : cases) {
        Press(c.view);
        ASSERT_EQ(Views().ViewKind, c.view);
        for (const int code : kMenuButtons) {
            // A hidden button reads as disabled whatever it was given.
            const QAction* button = MainFrame().ToolbarButton(code);
            if (!button->isVisible()) continue;
            EXPECT_EQ(button->isEnabled(), IsCommandEnabled(code)) << c.view << " button " << code;
        }
        EXPECT_EQ(IsCommandEnabled(kPrint), c.printable) << c.view;
        // Drawn: the caption of a disabled button is far lighter than an enabled one's.
        const int print = DarkestGrey(kPrint);
        const int kagi = DarkestGrey(kKagi);
        if (c.printable) {
            EXPECT_LT(print, kagi + 40) << c.view;
        } else {
            EXPECT_GT(print, kagi + 40) << c.view;
        }
        if (c.view == 11) MainFrame().Toolbar()->grab().save("/tmp/looks-toolbar-four.png");
    }
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
