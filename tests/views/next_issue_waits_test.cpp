// ctest-labels: chartviews looks
// A click queued while the next issue is being shown runs as soon as that is done, in the
// kagi view as in the candlestick views, without waiting for any further input.
#include <gtest/gtest.h>

#include <QToolBar>

#include "views/chart_view_fixture.h"
#include "views/chart_views.h"
#include "views/chart_window.h"
#include "views/queued_click.h"
#include "views/view_rules.h"

namespace {

constexpr int kBackToList = 3;
constexpr int kNextIssue = 25;

class NextIssueWaitsTest : public ChartViewFixture {};

TEST_F(NextIssueWaitsTest, AClickQueuedBeforeNextRunsOnceTheNextIssueIsShown) {
    for (const int16_t view : {kViewKagi, kViewDaily, kViewWeekly}) {
        Press(kBackToList);
        SelectRows(1, 2);
        Press(view);
        ASSERT_EQ(Views().ViewKind, view);
        QWidget* monthly =
            MainFrame().Toolbar()->widgetForAction(MainFrame().ToolbarButton(kViewMonthly));
        ASSERT_NE(monthly, nullptr);
        const std::string before = Caption();

        QueueClick(*monthly);
        Press(kNextIssue);
        EXPECT_EQ(Views().ViewKind, view) << view;
        EXPECT_NE(Caption(), before) << view;

        // Nothing else arrives from the window system: the click must still run.
        QCoreApplication::processEvents();
        EXPECT_EQ(Views().ViewKind, kViewMonthly) << view;
    }
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
