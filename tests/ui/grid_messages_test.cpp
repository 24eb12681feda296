// ctest-labels: grid edges
// A wrong row or column of a grid, trapped as every routine traps it, reaches the user as one
// message in the language of all the others.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/error_texts.h"
#include "foundation/trap.h"
#include "platform/flex_grid.h"
#include "support/scripted_sink.h"

TEST(GridMessages, AWrongRowOrColumnIsOneMessageInJapanese) {
    FlexGrid grid;
    grid.SetCols(3);
    grid.SetRows(4);
    const std::function<void()> wrong[] = {
        [&] { grid.TextMatrix(4, 0); },
        [&] { grid.TextMatrix(0, 3); },
        [&] { grid.SetRow(9); },
        [&] { grid.SetTopRow(0); },
        [&] { grid.SetCellBackColor(1, 5, 0); },
    };
    for (const auto& step : wrong) {
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kErrSubscriptOutOfRange);
        EXPECT_FALSE(RunTrapped(step));
        EXPECT_TRUE(sink.AllShown());
    }
}
