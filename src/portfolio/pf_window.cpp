/*
 * Implements the portfolio window. The constructor copies each global list into workLists_, builds
 * the tab strip, grid, totals labels and buttons, and fills the grid for the current tab. Each
 * fill runs ShowPfTab: FillPfGrid turns each entry of the shown list into a PfRow in rows_,
 * SortPfGrid orders rows_, and ShowRows draws the rows, paints the editable cells and sets the
 * totals. StorePfGrid writes rows_ back into the working list of the shown tab, and
 * CopyPfListsBack copies every working list into the global state. done restores the view state
 * once, however often it is called.
 */
#include "portfolio/pf_window.h"

#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/sql_builders.h"
#include "foundation/state.h"
#include "foundation/trap.h"
#include "platform/busy_pointer.h"
#include "platform/flex_grid.h"
#include "platform/number_format.h"
#include "platform/twips.h"
#include "portfolio/issue_rows.h"
#include "portfolio/news.h"
#include "ui/cell_editor_keys.h"
#include "ui/dialog_keys.h"
#include "ui/frame_access.h"
#include "ui/grid_layouts.h"
#include "ui/grid_wheel.h"
#include "ui/state.h"
#include "ui/window_teardown.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/state.h"

namespace {

constexpr uint32_t kGridBackColour = 0xEBEBEB;  // RGB(235, 235, 235)
constexpr uint32_t kEditableColour = 0xFFFFFF;
constexpr uint32_t kNegativeColour = 0xFF0000;  // blue, red in the low byte
constexpr uint32_t kTextColour = 0x000000;
// These columns get a white background in PaintEditableCells on every data row; the other cells
// keep the grey of kGridBackColour.
constexpr int kEditableColumns[] = {kPfColQuantity, kPfColUnitPrice, kPfColTarget, kPfColStop,
                                    kPfColDate};
// The view kind that done restores when the window closes.
constexpr int kListView = 3;

// The newest valid close as text, "－" when there is none. After a query failed (its
// message shown) no further query runs in the same fill: every entry still gets its row.
std::string GetLatestClose(const std::string& issueId, bool& queriesFailed) {
    // The ID comes from "PF.txt": one no catalog could hold has no close.
    if (queriesFailed || !IsIssueIdForm(issueId)) return kPfNoValueText;
    RecordsetPtr rows;
    std::string statement = MakeDailyBarsSql(issueId);
    if (!ExecuteSql(Database().DailyConnection, statement, rows)) {
        queriesFailed = true;
        return kPfNoValueText;
    }
    // A negative index means the recordset holds no valid bar, so the row shows the no-value text.
    const int valid = FirstValidBar(*rows, 0);
    const std::string close = valid < 0 ? kPfNoValueText : PlainNumber(BarClose(*rows, valid));
    CloseRecordset(rows);
    return close;
}

// Negative totals are drawn in blue, the same colour DrawRow gives negative profit and rate cells
// in the grid.
void SetTextColour(QLabel* label, bool negative) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, negative ? QColor(0, 0, 255) : QColor(0, 0, 0));
    label->setPalette(palette);
}

}  // namespace

FRM_PF::FRM_PF(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::fromLatin1(kPfFormName));
    setWindowTitle(QStringLiteral("ﾎﾟｰﾄﾌｫﾘｵ"));
    Views().ViewKind = kPfViewKind;
    GridWheel().CurrentFormName = kPfFormName;
    const PortfolioState& portfolio = Portfolio();
    for (int list = 0; list < kPfListCount; ++list) {
        const auto& entries = portfolio.PfLists[list];
        // The stored count is clamped to the list's real size. A negative count copies nothing,
        // and a count of 5 over 3 entries copies 3.
        const size_t count =
            std::min<size_t>(std::max<int16_t>(portfolio.PfCounts[list], 0), entries.size());
        workLists_[list].assign(entries.begin(), entries.begin() + count);
    }

    stbPf_ = new QTabBar(this);
    stbPf_->setObjectName(QStringLiteral("STB_PF"));
    for (int tab = 0; tab < kPfTabCount; ++tab)
        stbPf_->addTab(QString::fromStdString(PfTabCaption(tab)));
    lblTabName_ = new QLabel(this);
    lblTabName_->setObjectName(QStringLiteral("LBL_TabName"));
    fgrPf_ = new FlexGrid(this);
    fgrPf_->setObjectName(QStringLiteral("FGR_PF"));
    fgrPf_->SetSelectionByRow(false);

    auto* totals = new QGroupBox(QStringLiteral("合計（表示毎）"), this);
    lblPal_ = new QLabel(totals);
    lblPal_->setObjectName(QStringLiteral("LBL_PAL"));
    lblRate_ = new QLabel(totals);
    lblRate_->setObjectName(QStringLiteral("LBL_Rate"));
    auto* totalsLayout = new QHBoxLayout(totals);
    totalsLayout->addWidget(new QLabel(QStringLiteral("損益："), totals));
    totalsLayout->addWidget(lblPal_);
    totalsLayout->addWidget(new QLabel(QStringLiteral("損益率："), totals));
    totalsLayout->addWidget(lblRate_);

    BuildButtons();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdAdd_, cmdDel_, cmdPrint_, cmdNews_}) buttons->addWidget(button);
    buttons->addStretch(1);
    for (QPushButton* button : {cmdSet_, cmdOk_, cmdCancel_}) buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stbPf_);
    layout->addWidget(lblTabName_);
    layout->addWidget(fgrPf_, 1);
    layout->addWidget(totals);
    layout->addLayout(buttons);
    resize(TwipsToPixels(11200), TwipsToPixels(6600));
    BuildEditors();

    // The first fill uses the strip's current tab. ShowPortfolio's SetTab then rebuilds the grid
    // only if it asks for another tab.
    RunTrapped([this] { ShowPfTab(); });
    connect(stbPf_, &QTabBar::currentChanged, this, [this](int) {
        SetHourglass();
        RunTrapped([this] { ShowPfTab(); });
        // Re-enables the grid when the new tab has rows. PaintEditableCells disables it when the
        // list is empty.
        if (!rows_.empty()) fgrPf_->setEnabled(true);
        ResetPointer();
    });
    // The strip commits an open edit before the tab changes (eventFilter); a press then
    // disarms the row it was on.
    stbPf_->installEventFilter(this);
    connect(stbPf_, &QTabBar::tabBarClicked, this, [this](int) { DisarmEdit(); });
    connect(fgrPf_, &FlexGrid::MouseDown, this,
            [this](int button, int, double x, double y) { OnGridMouseDown(button, x, y); });
    connect(fgrPf_, &FlexGrid::MouseUp, this,
            [this](int button, int, double, double) { OnGridMouseUp(button); });
    connect(fgrPf_, &FlexGrid::MouseMove, this,
            [this](int, int, double x, double) { SetGridFlagByMouseX(*fgrPf_, x, true); });
    connect(fgrPf_, &FlexGrid::DblClick, this, [this] { OnGridDblClick(); });
    // Scrolling either way drops an armed edit unless KeepGridEdit says the open editor stays.
    for (QScrollBar* bar : {fgrPf_->verticalScrollBar(), fgrPf_->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this](int) {
            if (!KeepGridEdit(this, fgrPf_)) DisarmEdit();
        });
    }
    // The wheel handler gets both editors' commit callbacks so it can commit an open edit before
    // it scrolls the grid.
    GridEditors editors;
    editors.window = this;
    editors.TXT_Edit_LostFocus = [this] { TXT_Edit_LostFocus(); };
    editors.DPC_Edit_LostFocus = [this] { DPC_Edit_LostFocus(); };
    InstallGridWheel(*fgrPf_, kPfFormName, editors);
    EnableDialogKeys(this);
}

FRM_PF::~FRM_PF() {
    StopHandlersForTeardown(*this);
}

bool FRM_PF::eventFilter(QObject* watched, QEvent* event) {
    // Only the tab strip is filtered. Events for every other object go to the base class.
    if (watched != stbPf_) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            break;
        // Keys, releases and other events reach the strip unchanged.
        default:
            return false;
    }
    // The strip takes no focus, so an open editor would stay over the next list's rows and
    // write the typed value into that list, or be dropped with it. It commits first; a value
    // it refuses keeps the list in front.
    return !editorKeys_->CommitOpenEditor();
}

void FRM_PF::SetTab(int tab) {
    // Only a change of index emits currentChanged and rebuilds the grid. Asking for the shown tab
    // keeps the grid as it is.
    if (tab != stbPf_->currentIndex()) stbPf_->setCurrentIndex(tab);
}

int FRM_PF::Tab() const {
    return stbPf_->currentIndex();
}

void FRM_PF::ShowPfTab() {
    // The grid stays hidden while it is rebuilt. The catch shows it again before rethrowing, so a
    // failed fill never leaves it hidden.
    HideGrid(*fgrPf_);
    rows_.clear();
    try {
        SetPfGridLayout(*fgrPf_);
        // Tab() + 1 is the 1-based list number that missing-issue warnings name.
        FillPfGrid(workLists_[Tab()], Tab() + 1);
        // With the flag at -1, SortPfGrid sorts ascending by code. The local flag leaves the title
        // flags in sortFlags_ unchanged.
        int16_t ascending = -1;
        SortPfGrid(ascending, kPfColCode);
    } catch (...) {
        ShowGrid(*fgrPf_);
        throw;
    }
    ShowGrid(*fgrPf_);
    SetRowButtons(false);
    // The current cell moves to the first data row's code column only when there are rows. Row 0
    // is the title row.
    if (!rows_.empty()) {
        fgrPf_->SetRow(1);
        fgrPf_->SetCol(kPfColCode);
    }
    lblTabName_->setText(QString::fromStdString("''" + PfTabCaption(Tab()) + "''"));
}

PfRow FRM_PF::RowOfIssue(const std::vector<FieldValue>& issue, PfEntry entry, bool& queriesFailed) {
    PfRow row;
    row.Entry = std::move(entry);
    row.DisplayOrder = static_cast<int64_t>(FieldNumber(RowField(issue, kField表示順)));
    row.Code = FieldText(RowField(issue, kField証券コード));
    row.Name = FieldText(RowField(issue, kField銘柄名));
    row.Market = FieldText(RowField(issue, kField略称));
    const double price = FieldNumber(RowField(issue, kField株価));
    // An issue price of 0 counts as no current price, so the row shows the latest daily close.
    // queriesFailed is shared by the whole fill.
    row.Price = price != 0 ? PlainNumber(price) : GetLatestClose(row.Entry.Code, queriesFailed);
    return row;
}

void FRM_PF::FillPfGrid(const std::vector<PfEntry>& entries, int listNumber) {
    // After the first failed query, the rest of this fill runs no daily-bar query.
    bool queriesFailed = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        PfRow row;
        if (const std::vector<FieldValue>* issue =
                FindIssueRow(IssueList().AllIssuesRecordset, entries[i].Code)) {
            row = RowOfIssue(*issue, entries[i], queriesFailed);
        } else {
            const auto& markets = IssueSelection().SijouList;
            row.Entry = entries[i];
            MsgWarn(std::string(kMissingIssueText) + "\r\n   " +
                    MissingIssueName(listNumber, row.Entry.Code, markets) + "\r\n");
            row.Code = row.Entry.Code.substr(0, 4);
            row.Market = MarketAbbreviation(row.Entry.Code, markets);
            row.Price = "0";
            row.Valued = false;
        }
        // RowKey keeps the entry's position in the working list before any sort.
        row.RowKey = static_cast<int32_t>(i);
        rows_.push_back(std::move(row));
    }
}

void FRM_PF::ShowRows() {
    const bool buy = IsBuyTab(Tab());
    // Shrinking to the title row first clears the old data rows. With 3 rows the grid then has 4
    // rows.
    fgrPf_->SetRows(1);
    fgrPf_->SetRows(1 + static_cast<int>(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) DrawRow(i, buy);
    PaintEditableCells();
    ShowAllTotals();
}

void FRM_PF::DrawRow(size_t index, bool buy) {
    const std::vector<std::string> cells = PfRowCells(rows_[index], buy);
    // Grid rows are offset by the title row, so rows_[0] is drawn on grid row 1.
    const int gridRow = static_cast<int>(index) + 1;
    for (int col = 0; col < kPfGridCols; ++col) fgrPf_->SetTextMatrix(gridRow, col, cells[col]);
    // Unvalued rows get no profit or rate colouring.
    if (!rows_[index].Valued) return;
    // Profit and rate are worked out from the cell texts just drawn, so they match what the grid
    // shows.
    const PfValueText value =
        ValuePfCells(cells[kPfColQuantity], cells[kPfColUnitPrice], cells[kPfColPrice], buy);
    fgrPf_->SetCellForeColor(gridRow, kPfColProfit,
                             value.ProfitNegative ? kNegativeColour : kTextColour);
    fgrPf_->SetCellForeColor(gridRow, kPfColRate,
                             value.RateNegative ? kNegativeColour : kTextColour);
}

void FRM_PF::ValuePfRow(int gridRow) {
    // The title row 0 and rows past the data are ignored.
    if (gridRow < 1 || gridRow > static_cast<int>(rows_.size())) return;
    DrawRow(static_cast<size_t>(gridRow - 1), IsBuyTab(Tab()));
}

void FRM_PF::ShowAllTotals() {
    const bool buy = IsBuyTab(Tab());
    std::vector<std::vector<std::string>> cells;
    // The totals are computed from the same cell texts DrawRow uses, over every row of the shown
    // list.
    for (const PfRow& row : rows_) cells.push_back(PfRowCells(row, buy));
    ShowPfTotals(cells);
}

void FRM_PF::PaintEditableCells() {
    fgrPf_->SetBackColor(kGridBackColour);
    fgrPf_->SetBackColorBkg(kGridBackColour);
    fgrPf_->setEnabled(!rows_.empty());
    // The loop starts at 1 so the title row is never painted.
    for (int row = 1; row < fgrPf_->Rows(); ++row)
        for (const int col : kEditableColumns) fgrPf_->SetCellBackColor(row, col, kEditableColour);
}

void FRM_PF::ShowPfTotals(const std::vector<std::vector<std::string>>& cells) {
    const PfValueText totals = PfTotalsOf(cells, IsBuyTab(Tab()));
    lblPal_->setText(QString::fromStdString(totals.Profit));
    SetTextColour(lblPal_, totals.ProfitNegative);
    lblRate_->setText(QString::fromStdString(totals.Rate));
    SetTextColour(lblRate_, totals.RateNegative);
}

void FRM_PF::SortPfGrid(int16_t& flag, int column) {
    SetHourglass();
    // A flag of 0 means descending, after which the flag becomes -1; -1 sorts ascending and resets
    // it to 0. Since sortFlags_ starts at zero, the first title press sorts descending.
    const bool descending = flag == 0;
    flag = descending ? -1 : 0;
    SortPfRows(rows_, column, descending, IsBuyTab(Tab()));
    ShowRows();
    // With no data rows, the current column stays where it was.
    if (fgrPf_->Rows() > 1) fgrPf_->SetCol(column);
    ResetPointer();
}

int FRM_PF::ColumnAt(double x) const {
    // The grid's own placement of its columns, so a horizontal scroll is taken into account;
    // a press on a border belongs to the column on its left.
    const int pixel = static_cast<int>(x / kTwipsPerPixel) - fgrPf_->viewport()->x();
    const QHeaderView* header = fgrPf_->horizontalHeader();
    for (int col = 0; col < kPfGridCols; ++col) {
        const int left = header->sectionViewportPosition(col);
        const int width = header->sectionSize(col);
        // Hidden or zero-width columns are skipped. The first column whose span holds the pixel
        // wins, including its right border.
        if (width > 0 && !header->isSectionHidden(col) && left <= pixel && pixel <= left + width)
            return col;
    }
    return -1;
}

void FRM_PF::PressTitle(double x) {
    const int column = ColumnAt(x);
    // Columns left of the code column do not sort, nor does -1 outside every column. The index
    // into sortFlags_ counts from kPfColCode.
    if (column >= kPfColCode) {
        RunTrapped([&] { SortPfGrid(sortFlags_[column - kPfColCode], column); });
    }
    // After any title press the grid scrolls back to its first data row.
    if (fgrPf_->Rows() > 1) fgrPf_->SetTopRow(1);
    fgrPf_->setFocus();
}

void FRM_PF::StorePfGrid() {
    // Marks the window modified even if the entries did not change. The list takes the grid's
    // current order, so a sort becomes the stored order.
    modified_ = true;
    std::vector<PfEntry> entries;
    for (const PfRow& row : rows_) entries.push_back(row.Entry);
    workLists_[Tab()] = std::move(entries);
}

void FRM_PF::CopyPfListsBack() {
    PortfolioState& portfolio = Portfolio();
    for (int list = 0; list < kPfListCount; ++list) {
        portfolio.PfLists[list] = workLists_[list];
        // Counts are set to the list sizes, so PfFileText writes every entry.
        portfolio.PfCounts[list] = static_cast<int16_t>(workLists_[list].size());
    }
}

void FRM_PF::done(int result) {
    // closed_ makes the restore run once, even if done is called again.
    if (!closed_) {
        closed_ = true;
        Views().ViewKind = kListView;
        IssueList().IssueListRecordset = IssueList().ShownListRecordset;
        GridWheel().CurrentFormName.clear();
    }
    QDialog::done(result);
}

void ShowPortfolio(int tab) {
    SetMainPointer(kHourglassPointer);
    // Without a main frame, the window opens with no parent.
    QWidget* owner = MainFrameExists() ? static_cast<QWidget*>(&MainFrame()) : nullptr;
    FRM_PF window(owner);
    // The requested tab is set before exec, so its grid is built before the window appears.
    window.SetTab(tab);
    window.exec();
    SetMainPointer(kDefaultPointer);
}
