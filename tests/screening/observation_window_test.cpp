// ctest-labels: observation
#include "screening/observation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "observation_fixture.h"
#include "platform/printers.h"
#include "platform/twips.h"
#include "support/modal.h"
#include "ui/frame_access.h"
#include "ui/grid_wheel.h"

namespace {

// The warning expected both when the command starts with the header row current and when OK is
// pressed with no row of the observation list chosen.
constexpr const char* kSelectIssue = "対象となる銘柄を選択してください。";

// The observation window opened directly on the list of one direction.
class ObservationWindowTest : public ObservationTest {
  protected:
    // Order 0 queries the forward list and any other value the backward one, into the shared
    // observation recordset; both are set before the window is built and shown. A failed query
    // ends Open early through ASSERT_TRUE, leaving window_ empty.
    void Open(int16_t order) {
        Selection().ObservationOrder = order;
        ASSERT_TRUE(QueryIssueList(order == 0 ? kListForward : kListBackward,
                                   Observation().ObservationRecordset));
        window_ = std::make_unique<FRM_先行観測>();
        window_->show();
    }
    FlexGrid& Grid() const { return window_->Grid(); }
    template <typename T>
    T* Control(const char* name) const {
        T* control = window_->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // True only when both OK and Print are enabled, which the tests read as a row of the list
    // being chosen.
    bool ChoiceEnabled() const {
        return Control<QPushButton>("CMD_OK")->isEnabled() &&
               Control<QPushButton>("CMD_Print")->isEnabled();
    }
    // A left press on the header row, x in twips from the grid's left edge.
    void PressHeader(double x) { emit Grid().MouseDown(1, 0, x, 10); }
    // Sums the widths of the columns left of col, in twips, with no allowance for horizontal
    // scrolling; LeftEdge(5) adds columns 0 to 4 and so is the left edge of 引線価格.
    double LeftEdge(int col) const {
        double x = 0;
        for (int c = 0; c < col; ++c) x += Grid().ColWidth(c);
        return x;
    }

    std::unique_ptr<FRM_先行観測> window_;
};

}  // namespace

// Row 0 is the header, so no issue is chosen and the command warns. 1304 is not among the forward
// issues, so with its row current the backward command only reports that nothing is in force, and
// the issue list keeps every issue plus its header row.
TEST_F(ObservationTest, CommandWarnsWithoutASelectionAndSaysWhenNothingIsInForce) {
    ScriptedSink sink;
    list_->SetRow(0);
    sink.Expect(MsgKind::Warn, kSelectIssue);
    Trigger("MNU_順次");
    // 1304 has no observation in force.
    int row1304 = 0;
    for (int row = 1; row < list_->Rows(); ++row)
        if (list_->TextMatrix(row, 2) == "1304") row1304 = row;
    list_->SetRow(row1304);
    sink.Expect(MsgKind::Info, kNoObservationMessage);
    Trigger("MNU_逆次");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(MainFrame().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(list_->Rows(), market_->Summary().IssueCount + 1);
}

// Renaming 順次法則 makes the forward query fail: one database warning is shown, and the recordset
// pointer set beforehand is left in place.
TEST_F(ObservationTest, AFailingQueryShowsOnlyTheDatabaseMessage) {
    const RecordsetPtr before = std::make_shared<Recordset>();
    Observation().ObservationRecordset = before;
    Daily("ALTER TABLE TBL銘柄属性 RENAME COLUMN 順次法則 TO 旧法則");
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn);
    Trigger("MNU_順次");
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(Observation().ObservationRecordset, before);
    EXPECT_EQ(MainFrame().cursor().shape(), Qt::ArrowCursor);
}

// The user sorts the list by 引線価格, chooses three rows and presses OK: the issue list
// shows those three issues in the order the observation list showed them.
TEST_F(ObservationTest, OkRefillsTheListWithTheChosenRowsInTheOrderShown) {
    // Set inside the modal handler, so the test fails if the window never opened.
    bool answered = false;
    AnswerNextModalNamed(QString::fromUtf8(kObservationFormName), [&](QWidget* modal) {
        auto* window = dynamic_cast<FRM_先行観測*>(modal);
        ASSERT_NE(window, nullptr);
        answered = true;
        EXPECT_EQ(GridWheel().CurrentFormName, kObservationFormName);
        FlexGrid& grid = window->Grid();
        EXPECT_EQ(Column(grid, 2),
                  (std::vector<std::string>{"1301", "1302", "1306", "1307", "1312"}));
        EXPECT_EQ(grid.RowCells(1),
                  (std::vector<std::string>{"1", grid.TextMatrix(1, 1), "1301", "銘柄1301", "東プ",
                                            "500", "上", "ろさ買①"}));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("CMD_OK"));
        EXPECT_FALSE(ok->isEnabled());
        // Columns 0 to 4 plus 10 twips lands inside 引線価格; OK is disabled until this press and
        // release on the header.
        const double priceX = grid.ColWidth(0) + grid.ColWidth(1) + grid.ColWidth(2) +
                              grid.ColWidth(3) + grid.ColWidth(4) + 10;
        emit grid.MouseDown(1, 0, priceX, 10);
        emit grid.MouseUp(1, 0, priceX, 10);
        EXPECT_TRUE(ok->isEnabled());
        grid.SetRow(1);
        grid.SetRowSel(3);
        ok->click();
    });
    Trigger("MNU_順次");
    ASSERT_TRUE(answered);
    // OK leaves -1 here; cancel leaves 0 in the next test.
    EXPECT_EQ(Observation().ObservationResult, -1);
    EXPECT_EQ(Column(*list_, 2), (std::vector<std::string>{"1306", "1302", "1307"}));
    // Each row keeps its position in the observation list, which the list now shows.
    EXPECT_EQ(Column(*list_, 0), (std::vector<std::string>{"3", "2", "4"}));
    EXPECT_EQ(IssueList().ShownListRecordset, Observation().ObservationRecordset);
    EXPECT_EQ(MainStatusPanel(2), "3 件表示されました。");
    EXPECT_EQ(list_->Row(), 1);
    EXPECT_EQ(list_->RowSel(), 3);
    EXPECT_EQ(GridWheel().CurrentFormName, "");
}

TEST_F(ObservationTest, OkWithoutAChosenRowWarnsAndCancelKeepsTheList) {
    ScriptedSink sink;
    AnswerNextModalNamed(QString::fromUtf8(kObservationFormName), [&](QWidget* modal) {
        auto* window = dynamic_cast<FRM_先行観測*>(modal);
        ASSERT_NE(window, nullptr);
        // OK is forced on with the header row current, so the click reaches the check for a chosen
        // row; the window stays open after the warning.
        window->Grid().SetRow(0);
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("CMD_OK"));
        ok->setEnabled(true);
        sink.Expect(MsgKind::Warn, kSelectIssue);
        ok->click();
        EXPECT_TRUE(window->isVisible());
        window->findChild<QPushButton*>(QStringLiteral("CMD_cancel"))->click();
    });
    Trigger("MNU_順次");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(Observation().ObservationResult, 0);
    EXPECT_EQ(list_->Rows(), market_->Summary().IssueCount + 1);
}

// No backward observation exists at first, so switching reports that and keeps the forward option,
// order 0 and the header plus five rows. Once 1302 has a backward observation, the switch shows
// one row with nothing chosen, and switching back refills the five, with 1302's price 1500 in row
// 2.
TEST_F(ObservationWindowTest, SwitchingDirectionRefillsAndAnEmptySwitchKeepsTheList) {
    Open(0);
    auto* forward = Control<QRadioButton>("OPT_順次観測");
    auto* backward = Control<QRadioButton>("OPT_逆次観測");
    Grid().SetRow(2);
    ASSERT_TRUE(ChoiceEnabled());
    {
        ScriptedSink sink;
        sink.Expect(MsgKind::Info, kNoObservationMessage);
        backward->click();
    }
    EXPECT_TRUE(forward->isChecked());
    EXPECT_EQ(Selection().ObservationOrder, 0);
    EXPECT_EQ(Grid().Rows(), 6);
    EXPECT_TRUE(ChoiceEnabled());

    Observe("逆次", kBackwardIssue);
    backward->click();
    EXPECT_EQ(Selection().ObservationOrder, -1);
    ASSERT_EQ(Grid().Rows(), 2);
    EXPECT_EQ(Grid().RowCells(1),
              (std::vector<std::string>{"1", Grid().TextMatrix(1, 1), "1302", "銘柄1302", "東ス",
                                        "1450", "上", "ろさ買②"}));
    EXPECT_FALSE(ChoiceEnabled());
    forward->click();
    EXPECT_EQ(Selection().ObservationOrder, 0);
    EXPECT_EQ(Grid().Rows(), 6);
    EXPECT_EQ(Grid().TextMatrix(2, 5), "1500");

    // Opened on the backward list, the window shows it with its option chosen.
    window_.reset();
    Open(-1);
    EXPECT_TRUE(Control<QRadioButton>("OPT_逆次観測")->isChecked());
    EXPECT_EQ(Grid().TextMatrix(1, 7), "ろさ買②");
}

// Every header press resets the current cell to row 1, column 0 and scrolls back to the top.
TEST_F(ObservationWindowTest, HeaderPressesSortEachColumnByItsOwnFlag) {
    Open(0);
    const double kInside = 10;
    struct Press {
        double x;  // twips from the grid's left edge
        std::vector<std::string> codes;
    };
    const Press presses[] = {
        // 引線価格: first descending, then ascending.
        {LeftEdge(5) + kInside, {"1306", "1302", "1307", "1301", "1312"}},
        {LeftEdge(5) + kInside, {"1312", "1301", "1307", "1302", "1306"}},
        // コード has a flag of its own: its first press sorts descending.
        {LeftEdge(2) + kInside, {"1312", "1307", "1306", "1302", "1301"}},
        // 市場 by display order (東プ, 東ス, 東１, 東２), not by short name; equal markets
        // by code.
        {LeftEdge(4) + kInside, {"1307", "1306", "1302", "1301", "1312"}},
        {LeftEdge(4) + kInside, {"1301", "1312", "1302", "1306", "1307"}},
        // The edge between コード and 銘柄名 belongs to コード, now ascending.
        {LeftEdge(3), {"1301", "1302", "1306", "1307", "1312"}},
        // Left of コード and right of 法則名 nothing is sorted.
        {LeftEdge(2) - 1, {"1301", "1302", "1306", "1307", "1312"}},
        {LeftEdge(8) + 1, {"1301", "1302", "1306", "1307", "1312"}},
    };
    for (const Press& press : presses) {
        Grid().SetRow(4);
        PressHeader(press.x);
        EXPECT_EQ(Column(Grid(), 2), press.codes) << "x " << press.x;
        EXPECT_EQ(Grid().Row(), 1);
        EXPECT_EQ(Grid().Col(), 0);
        EXPECT_EQ(Grid().TopRow(), 1);
    }
    // 銘柄名 was never pressed, so its flag is still zero.
    EXPECT_EQ(Observation().ColumnSortFlags[3], 0);

    // A press in a data row sorts nothing and leaves the current row.
    Grid().SetRow(4);
    // 50 twips below the header row's height falls inside the first data row.
    emit Grid().MouseDown(1, 0, LeftEdge(5) + kInside, Grid().RowHeight(0) + 50);
    EXPECT_EQ(Column(Grid(), 2), presses[5].codes);
    EXPECT_EQ(Grid().Row(), 4);
}

TEST_F(ObservationWindowTest, AHeaderClickOnAScrolledGridSortsTheColumnUnderThePointer) {
    Open(0);
    // A grid this small must scroll horizontally, so twips from the grid's edge no longer match
    // what is shown.
    Grid().resize(260, 120);
    // At its end the grid shows the column at its left edge only in part.
    Grid().horizontalScrollBar()->setValue(Grid().horizontalScrollBar()->maximum());
    ASSERT_GT(Grid().LeftCol(), 2) << "the grid did not scroll";
    // The press lands a few pixels into 法則名 as the grid shows it now.
    PressHeader(PixelsToTwips(Grid().columnViewportPosition(7) + 3));
    EXPECT_EQ(Observation().ColumnSortFlags[7], -1);
    EXPECT_EQ(Column(Grid(), 7),
              (std::vector<std::string>{"ろさ売②", "ろさ買③", "ろさ買①", "ろあ売①", "ろあ買①"}));
}

// ShowPrintDialog is replaced to record the window each dialog would belong to. With no printer
// installed, only the info message appears and nothing is stored.
TEST_F(ObservationWindowTest, PrintStoresTheCallerAndTheRangeWhenThereIsAPrinter) {
    std::vector<QWidget*> dialogs;
    Selection().Routines.ShowPrintDialog = [&dialogs](QWidget* owner) { dialogs.push_back(owner); };
    Open(0);
    Grid().SetRow(4);
    Grid().SetRowSel(2);
    ASSERT_TRUE(ChoiceEnabled());
    auto* print = Control<QPushButton>("CMD_Print");

    SetPrinterSource([] { return InstalledPrinters{}; });
    {
        ScriptedSink sink;
        sink.Expect(MsgKind::Info, kNoPrinterMessage);
        print->click();
    }
    EXPECT_EQ(Settei().Record.PrintSettei.PrintCaller, "");
    EXPECT_TRUE(dialogs.empty());

    SetPrinterSource([] { return InstalledPrinters{{{"P1", true}}, "P1"}; });
    print->click();
    // Later tests get the printer source back to its default.
    SetPrinterSource(nullptr);
    const PrintSettei& stored = Settei().Record.PrintSettei;
    EXPECT_EQ(stored.PrintCaller, "FRM_先行観測");
    // Row 4 with RowSel 2 is stored as the range 2 to 4, the lower row first.
    EXPECT_EQ(stored.FirstRow, 2);
    EXPECT_EQ(stored.LastRow, 4);
    EXPECT_EQ(dialogs, (std::vector<QWidget*>{window_.get()}));
}

// The grid is sized to three data rows under the header, and one notch of -120 moves TopRow from 1
// to 2. Destroying the window clears the form name the wheel handler reads.
TEST_F(ObservationWindowTest, WhileLoadedItNamesItselfAndItsGridScrollsOneRowPerNotch) {
    Open(0);
    EXPECT_EQ(GridWheel().CurrentFormName, kObservationFormName);
    Grid().resize(300, 3 * Grid().rowHeight(1) + Grid().horizontalHeader()->height());
    ASSERT_EQ(Grid().TopRow(), 1);
    const QPointF at(20, 20);
    QWheelEvent notch(at, Grid().viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid().viewport(), &notch);
    EXPECT_EQ(Grid().TopRow(), 2);
    window_.reset();
    EXPECT_EQ(GridWheel().CurrentFormName, "");
}
