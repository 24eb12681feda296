// ctest-labels: charts chartviews
// A click queued by the window system while a view routine starts waits for the routine:
// the hourglass lets paints through, not input, so the routine cannot be overridden by a
// command that slipped in ahead of it.
#include <gtest/gtest.h>

#include <QToolBar>

#include "views/chart_view_fixture.h"
#include "views/chart_views.h"
#include "views/chart_window.h"
#include "views/queued_click.h"
#include "views/view_rules.h"

namespace {

class InputWaitsTest : public ChartViewFixture {};

TEST_F(InputWaitsTest, AClickQueuedBeforeAViewRoutineRunsAfterIt) {
    SelectRows(1, 1);
    Press(kViewKagi);
    QWidget* daily = MainFrame().Toolbar()->widgetForAction(MainFrame().ToolbarButton(kViewDaily));
    ASSERT_NE(daily, nullptr);
    const auto drawings = Views().ChartDrawings;

    QueueClick(*daily);
    ShowMonthlyView();
    EXPECT_EQ(Views().ViewKind, kViewMonthly);
    EXPECT_EQ(Views().ChartDrawings[KindIndex(kViewDaily)], drawings[KindIndex(kViewDaily)]);
    EXPECT_TRUE(FindChartWindow(kViewMonthly)->isVisible());

    // Once the routine is done the click runs, as the user meant it.
    QCoreApplication::processEvents();
    EXPECT_EQ(Views().ViewKind, kViewDaily);
    EXPECT_EQ(Views().ChartDrawings[KindIndex(kViewDaily)], drawings[KindIndex(kViewDaily)] + 1);
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
