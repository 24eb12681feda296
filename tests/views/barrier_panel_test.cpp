// ctest-labels: barrieredit charts
// Barriers on an open chart, offscreen on the synthetic market: barrier editing from 関門,
// typed prices and Enter, the spinners, edges moved with the mouse, 削除, 保存 and 閉じる,
// and a redraw while a barrier is being edited.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <cmath>

#include "support/checkout_paths.h"
#include "views/line_panel_fixture.h"

namespace {

class BarrierPanelTest : public LinePanelFixture {
  protected:
    // Starts barrier editing through the 関門 menu item. The ASSERT returns only from this helper,
    // so a test that calls it goes on after a failure and its later checks fail as well.
    void StartBarriers() {
        window->MenuItem("MNU_関門")->trigger();
        ASSERT_TRUE(ShasenKanmonEditing());
    }
    QLineEdit* Upper() { return EditPanel().PriceBox("TXT_Max"); }
    QLineEdit* Lower() { return EditPanel().PriceBox("TXT_Min"); }
    const Surface& Scale() { return window->PricePane().surface(); }
    // Fills both price boxes before Return is pressed, so the box passed in decides which edge
    // counts as the one just entered. Each price is written with no decimal places, so 1234.6
    // would go in as 1235.
    void Enter(QLineEdit* box, double upper, double lower) {
        Upper()->setText(QString::number(upper, 'f', 0));
        Lower()->setText(QString::number(lower, 'f', 0));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // In these tests slot 1 holds the ordinary barrier and slot 0 holds the one laid while OPT_判定
    // is chosen. A band counts as highlighted only when its border colour equals kHighlightColour.
    const ShapePlacement& Band(int slot) { return Shapes().SHP_関門10[slot]; }
    bool BandHighlighted(int slot) { return Band(slot).BorderColor == kHighlightColour; }
    // Three passes give events that were posted while earlier ones were being handled a chance to
    // run as well.
    void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(BarrierPanelTest, BarrierEditingOnTheWeeklyChartShowsThePriceBoxes) {
    Open(6);
    StartBarriers();
    EXPECT_TRUE(Opt("OPT_関門").isChecked());
    EXPECT_TRUE(Opt("OPT_判定").isEnabled());
    EXPECT_FALSE(EditPanel().Frame("FRA_TB")->isHidden());
    EXPECT_TRUE(EditPanel().Frame("FRA_LR")->isHidden());
    EXPECT_TRUE(EditPanel().Frame("FRA_Mode")->isHidden());
    EXPECT_EQ(Lines().CurKanmonSlot, 1);
    EXPECT_TRUE(BandHighlighted(1));
    // No line is highlighted while barriers are being edited. Only the band of the current slot is
    // highlighted.
    EXPECT_EQ(HighlightedCount(), 0);
    struct Step {
        bool up;
        int slot;
    };
    // Stepping up from slot 2 lands on slot 1, so the steps wrap between the two slots. 3 - slot
    // names the other slot of the pair (1 gives 2, 2 gives 1), which must lose its highlight.
    for (Step step : {Step{true, 2}, Step{true, 1}, Step{false, 2}}) {
        step.up ? StepUp() : StepDown();
        EXPECT_EQ(Lines().CurKanmonSlot, step.slot);
        EXPECT_TRUE(BandHighlighted(step.slot));
        EXPECT_FALSE(BandHighlighted(3 - step.slot));
    }
    Opt("OPT_斜線").click();
    EXPECT_TRUE(EditPanel().Frame("FRA_TB")->isHidden());
    EXPECT_FALSE(EditPanel().Frame("FRA_LR")->isHidden());
    EXPECT_TRUE(Highlighted(3));
    EXPECT_FALSE(BandHighlighted(2));
    Opt("OPT_関門").click();
    EXPECT_TRUE(BandHighlighted(2));
    EXPECT_EQ(HighlightedCount(), 0);
}

TEST_F(BarrierPanelTest, TypedPricesLayABandWithinThePane) {
    // Activated before the chart opens, so that setFocus and the hasFocus check below act on an
    // active window.
    Activate();
    Open(6);
    StartBarriers();
    // Only digits are typed into a price box.
    Upper()->setFocus();
    // The letter and the minus sign are dropped as they are typed, so "12a3-" leaves "123".
    QTest::keyClicks(Upper(), "12a3-");
    EXPECT_EQ(Upper()->text(), "123");

    sink.Expect(MsgKind::Warn, "表示されている範囲内で設定してください。");
    // An upper price 500 above the top of the scale lies outside the shown range. The warning is
    // shown, focus goes back to the upper box with its whole text selected, and no band is laid.
    Enter(Upper(), std::floor(Scale().ScaleTop()) + 500, Level(0.2));
    EXPECT_TRUE(sink.AllShown());
    EXPECT_TRUE(Upper()->hasFocus());
    EXPECT_EQ(Upper()->selectedText(), Upper()->text());
    EXPECT_FALSE(Band(1).Visible);

    // A lower price above the upper one raises the upper one: a band of height 0.
    const double high = Level(0.6);
    // Return is pressed in the lower box with lower 0.6 above upper 0.3. The upper price is raised
    // to the lower one, so the band is laid with height 0.
    Enter(Lower(), Level(0.3), high);
    EXPECT_EQ(Upper()->text().toDouble(), high);
    EXPECT_TRUE(Band(1).Visible);
    EXPECT_DOUBLE_EQ(Band(1).Top, high);
    EXPECT_DOUBLE_EQ(Band(1).Height, 0);

    Enter(Upper(), Level(0.7), Level(0.4));
    EXPECT_DOUBLE_EQ(Band(1).Top, Level(0.7));
    EXPECT_DOUBLE_EQ(Band(1).Height, Level(0.7) - Level(0.4));
    // The band is 1.2 times the scale width, so it reaches past the right edge of the pane.
    EXPECT_DOUBLE_EQ(Band(1).Width, 1.2 * Scale().ScaleWidth());
    const std::string path = BinaryDir() + "/barrieredit_weekly.png";
    EXPECT_TRUE(MainFrame().grab().save(QString::fromStdString(path)));
}

TEST_F(BarrierPanelTest, TheSpinnersStepWithinTheirBounds) {
    Open(6);
    StartBarriers();
    struct SpinCase {
        const char* text;
        bool up;
        const char* result;
    };
    // The cases cover each bound. "0" stepped down stays 0. An empty box stepped up gives 1.
    // 999999999 stepped up stays 999999999. 41 stepped down gives 40, a step of one.
    const SpinCase cases[] = {
        {"0", false, "0"}, {"", true, "1"}, {"999999999", true, "999999999"}, {"41", false, "40"}};
    for (const SpinCase& c : cases) {
        for (const char* box : {"TXT_Max", "TXT_Min"}) {
            SCOPED_TRACE(std::string(box) + " " + c.text);
            QLineEdit* edit = EditPanel().PriceBox(box);
            UpDownSpinner* spin =
                EditPanel().Spinner(box == std::string("TXT_Max") ? "UPD_Max" : "UPD_Min");
            // The other box of the pair never bounds this one: the spinner selects its own box,
            // and leaving the other one puts the pair in order.
            const bool max = box == std::string("TXT_Max");
            // The other box is set to its far end, 0 under the maximum box and 999999999 under the
            // minimum box, so it could never be what stops the step.
            EditPanel().PriceBox(max ? "TXT_Min" : "TXT_Max")->setText(max ? "0" : "999999999");
            edit->setText(c.text);
            (c.up ? spin->UpButton() : spin->DownButton())->click();
            EXPECT_EQ(edit->text().toStdString(), c.result);
        }
    }
    EXPECT_FALSE(Band(1).Visible);  // the spinners never move the barrier
}

TEST_F(BarrierPanelTest, ADeletedBarrierComesBackOnCloseAndTheJudgementOneHides) {
    Open(6);
    StartBarriers();
    // OK stores the barrier as a single row under 102 and ends the editing.
    Enter(Upper(), Level(0.7), Level(0.5));
    EditPanel().Button("CMD_OK")->click();
    ASSERT_FALSE(ShasenKanmonEditing());
    ASSERT_EQ(StoredBarriers(102).size(), 1u);
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(1, kKanmonMarkGridColumn), "");

    StartBarriers();
    // Delete hides the band at once. Cancel brings back the stored barrier at its stored top, so
    // the deletion is undone.
    EditPanel().Button("CMD_Delete")->click();
    EXPECT_FALSE(Band(1).Visible);
    EditPanel().Button("CMD_cancel")->click();
    EXPECT_TRUE(Band(1).Visible);
    EXPECT_DOUBLE_EQ(Band(1).Top, Level(0.7));

    StartBarriers();
    // With OPT_判定 the entered prices go to slot 0, and Delete hides only that band. The stored
    // band in slot 1 stays.
    Opt("OPT_判定").click();
    Enter(Upper(), Level(0.9), Level(0.8));
    EXPECT_TRUE(Band(0).Visible);
    EditPanel().Button("CMD_Delete")->click();
    EXPECT_FALSE(Band(0).Visible);
    EXPECT_TRUE(Band(1).Visible);
}

TEST_F(BarrierPanelTest, TheKagiChartMovesAnEdgeOnThePressOnce) {
    Open(4);
    StartBarriers();
    // The point is 3 bars past the first shown bar, and the mouse is first moved over it, so both
    // press and cursor agree on the bar.
    const int32_t p = Record().FirstShownPoint + 3;
    const QPoint at = PixelAt(p, Level(0.6));
    Move(p);
    Send(QEvent::MouseButtonPress, at);
    ASSERT_TRUE(Band(1).Visible);
    EXPECT_DOUBLE_EQ(Band(1).Top, ValueAt(at));
    EXPECT_GT(Band(1).Height, 0);
    // On this chart the edge is placed by the press. A release at another level leaves the top
    // where the press put it.
    Send(QEvent::MouseButtonRelease, PixelAt(p, Level(0.8)));
    EXPECT_DOUBLE_EQ(Band(1).Top, ValueAt(at));
    // Below the lower edge the upper edge is refused: once for a double click.
    sink.Expect(MsgKind::Warn, "下限値を越えないように設定してください。");
    // Press, release, double click and release all fall below the lower edge. The refusal must be
    // shown only once for the whole double click, which the count of 1 below checks.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        Send(type, PixelAt(p, Level(0.2)));
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    // The lower edge moves down to it.
    Opt("OPT_下値").click();
    const QPoint low = PixelAt(p, Level(0.2));
    Send(QEvent::MouseButtonPress, low);
    EXPECT_DOUBLE_EQ(Band(1).Top - Band(1).Height, ValueAt(low));
    EXPECT_DOUBLE_EQ(Band(1).Top, ValueAt(at));
}

TEST_F(BarrierPanelTest, ACandleChartMovesAnEdgeOnTheRelease) {
    Open(5);
    StartBarriers();
    const int32_t p = Record().FirstShownPoint + 3;
    const QPoint at = PixelAt(p, Level(0.5));
    Move(p);
    // On the candle chart the press alone lays nothing. The release places the edge.
    Send(QEvent::MouseButtonPress, at);
    EXPECT_FALSE(Band(1).Visible);
    Send(QEvent::MouseButtonRelease, at);
    EXPECT_TRUE(Band(1).Visible);
    EXPECT_DOUBLE_EQ(Band(1).Top, ValueAt(at));
    // A click in barrier editing does not start a line: the line slot's start index stays unset.
    EXPECT_EQ(Record().ShasenSlots[3].UpperLeftIndex, kUnsetIndex);  // no line from it
}

TEST_F(BarrierPanelTest, PricesInThousandsAreStoredAsTheyWereSet) {
    Open(5);
    const std::string id = IssueId();
    // Prices ten thousand times larger make the chart read them with a divisor of 1000. Press(5)
    // opens the chart again so the record reads the new prices.
    Run("UPDATE TBL日次 SET 始値 = 始値 * 10000, 高値 = 高値 * 10000, 安値 = 安値 * 10000, "
        "終値 = 終値 * 10000 WHERE 銘柄ID = '" +
        id + "'");
    Press(5);
    ASSERT_EQ(Record().PriceDivisor, 1000);
    // Both edges carry units below the divisor (+321, +7). The stored values then show whether a
    // save keeps them exactly.
    const double upper = Level(0.7) * 1000 + 321;
    const double lower = Level(0.3) * 1000 + 7;
    Run(MakeKanmonInsertSql(id, 101, 1, upper, lower, Signin().UserRowId));
    Press(5);
    ASSERT_EQ(Record().KanmonSlots[1].Upper, upper);

    StartBarriers();
    const int32_t p = Record().FirstShownPoint + 3;
    const QPoint at = PixelAt(p, Level(0.8));
    Move(p);
    // Only a release is sent, because the candle chart moves an edge on the release.
    Send(QEvent::MouseButtonRelease, at);
    const double moved = ValueAt(at) * 1000;
    EditPanel().Button("CMD_OK")->click();
    ASSERT_FALSE(ShasenKanmonEditing());
    const auto stored = StoredBarriers(101);
    ASSERT_EQ(stored.size(), 1u);
    // The lower edge was not moved, so it must be stored unchanged to the unit. The moved upper
    // edge is its screen value times 1000, within a relative 1e-14.
    EXPECT_EQ(stored[0].lower, lower);  // the edge left alone, to the unit
    EXPECT_NEAR(stored[0].upper, moved, moved * 1e-14);
    EXPECT_EQ(Record().KanmonSlots[1].Lower, lower);
    EXPECT_EQ(Record().KanmonSlots[1].Upper, stored[0].upper);
    EXPECT_DOUBLE_EQ(Band(1).Top, stored[0].upper / 1000);
}

TEST_F(BarrierPanelTest, AScrollOrAResizeKeepsAnUnsavedBarrierUntilClose) {
    Open(5);
    StartBarriers();
    Enter(Upper(), Level(0.7), Level(0.5));
    // The entered band is not saved. The redraws below must keep it in memory at this upper price.
    const double upper = Band(1).Upper;
    const int drawn = Views().ChartDrawings[KindIndex(5)];
    QScrollBar& bar = window->PeriodBar();
    bar.setValue(bar.minimum());
    // A change of the scroll bar redraws the chart, which the higher drawing count shows.
    EXPECT_GT(Views().ChartDrawings[KindIndex(5)], drawn);
    EXPECT_TRUE(Band(1).Visible);
    EXPECT_DOUBLE_EQ(Band(1).Upper, upper);

    const int redrawn = Views().ChartDrawings[KindIndex(5)];
    MainFrame().resize(900, 640);
    Settle();
    ASSERT_GT(Views().ChartDrawings[KindIndex(5)], redrawn);
    EXPECT_TRUE(Band(1).Visible);
    EXPECT_DOUBLE_EQ(Band(1).Upper, upper);
    EXPECT_DOUBLE_EQ(Band(1).Width, 1.2 * Scale().ScaleWidth());
    EXPECT_TRUE(ShasenKanmonEditing());

    // Cancel hides the band, because it was never stored and there is nothing to bring back.
    EditPanel().Button("CMD_cancel")->click();
    EXPECT_FALSE(Band(1).Visible);
}

// The lines and barriers are saved in one transaction: the lines go back with the barriers.
TEST_F(BarrierPanelTest, AFailingBarrierSaveKeepsThePanelAndStoresNeitherLinesNorBarriers) {
    Open(5);
    window->MenuItem("MNU_斜線")->trigger();
    // A line is started with a click at the fifth bar from the end, then the panel switches to
    // barriers, so a single save carries both.
    Click(Record().Count - 5);
    Opt("OPT_関門").click();
    Enter(Upper(), Level(0.7), Level(0.5));
    // The trigger aborts every insert into TBL関門, so the save fails part way through.
    Run("CREATE TRIGGER refuse_barriers BEFORE INSERT ON TBL関門 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    sink.Expect(MsgKind::Warn);  // the engine's refusal, through ExecuteSql
    sink.Expect(MsgKind::Warn, "ﾃﾞｰﾀ更新時に不具合が発生しました。");
    EditPanel().Button("CMD_OK")->click();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 2u) << "the engine's words and the program's, once each";
    EXPECT_TRUE(ShasenKanmonEditing());
    // Neither the line slots nor the barriers under 101 are stored. The line and the band still
    // stay on the chart, and editing goes on.
    EXPECT_TRUE(StoredSlots(101).empty());
    EXPECT_TRUE(StoredBarriers(101).empty());
    EXPECT_TRUE(Band(1).Visible);
    EXPECT_EQ(Record().ShasenSlots[3].UpperRightIndex, Record().Count - 5);
}

}  // namespace
