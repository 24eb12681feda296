/*
 * Provides the list commands of the issue selection window: registration stores the window's grid,
 * the window itself and the count-text callback in ListServices and hooks this file's routines
 * into ChildWindows, the list row updater and IssueList's sources. A list is loaded by querying
 * into IssueListRecordset; FillIssueGrid then writes one row per record, labels column 0 with the
 * record's 1-based position and records that recordset as ShownListRecordset. Selection, ID lists
 * and edits map rows back to records through those labels. A choice made elsewhere travels through
 * SelectedRows and SelectedRowTexts, which the fill uses and then clears. TextDataMode -1 disables
 * the database menus until EndTextDataMode sets it to 0.
 */
#include "views/list_services.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "foundation/database.h"
#include "foundation/error_texts.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/issue_list.h"
#include "foundation/selection.h"
#include "foundation/sql_builders.h"
#include "foundation/state.h"
#include "foundation/text_stores.h"
#include "foundation/text_utils.h"
#include "foundation/trap.h"
#include "platform/busy_pointer.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/printers.h"
#include "ui/child_windows.h"
#include "ui/frame_access.h"
#include "ui/grid_layouts.h"
#include "ui/input_boxes.h"

namespace {

// WriteTitles puts title i at column 2 + i, so the 15 list titles fill columns 2 to 16 and the 6
// observation titles fill columns 2 to 7.
constexpr int kFirstTitledColumn = 2;
constexpr int kObservationGridCols = 8;
constexpr std::array<const char*, 15> kListTitles = {"コード", "注目", "銘柄名", "市場",   "株価",
                                                     "前日比", "単位", "転換",   "転換日", "上昇率",
                                                     "下落率", "斜線", "関門",   "業種",   "メモ"};
constexpr std::array<const char*, 6> kObservationTitles = {"コード",   "銘柄名", "市場",
                                                           "引線価格", "観測",   "法則名"};
// Header cells left-aligned although their columns are not.
constexpr std::array<int, 4> kLeftTitleColumns = {7, 9, 13, 14};

// The menus that work on the database, which a text-data series does not come from.
constexpr std::array<const char*, 6> kDatabaseMenus = {
    "MNU_メールデータ", "MNU_手動分析", "MNU_銘柄情報", "MNU_注目", "MNU_DB", "MNU_先行観測"};

// N comes from the array's size, so the loop writes exactly as many header cells as there are
// titles.
template <size_t N>
void WriteTitles(FlexGrid& grid, const std::array<const char*, N>& titles) {
    for (size_t i = 0; i < N; ++i)
        grid.SetTextMatrix(0, kFirstTitledColumn + static_cast<int>(i), titles[i]);
}

// An object found by name may be a menu, an action or a plain widget; a name that matches nothing
// changes nothing. For a menu its menuAction is switched too, so the entry that opens it greys out
// as well.
void SetMenuEnabled(QWidget& window, const char* name, bool enabled) {
    QObject* item = window.findChild<QObject*>(QString::fromUtf8(name));
    if (auto* menu = qobject_cast<QMenu*>(item)) {
        menu->setEnabled(enabled);
        menu->menuAction()->setEnabled(enabled);
    } else if (auto* action = qobject_cast<QAction*>(item)) {
        action->setEnabled(enabled);
    } else if (auto* widget = qobject_cast<QWidget*>(item)) {
        widget->setEnabled(enabled);
    }
}

FlexGrid& ListGrid() {
    return *RequireControl(ListServices().Links.FGR_該当銘柄);
}

// The child windows' refresh: the list reloaded with all issues, all selected.
void RefreshIssueList() {
    FlexGrid& grid = ListGrid();
    SetListCountText("");
    HideGrid(grid);
    ShowIssueList(grid, kListAll);
    SelectAllRows(grid);
    ShowGrid(grid);
}

// The top of the list shown, every row selected.
void SelectWholeList(FlexGrid& grid) {
    // A grid with only its header row has nothing to select.
    if (grid.Rows() <= 1) return;
    grid.SetTopRow(1);
    SelectAllRows(grid);
}

// The recordset position a row label stands for; nothing for a label that is not a
// positive whole number, so a damaged row can never stand for the first issue.
std::optional<int32_t> PositionOfLabel(std::string_view label) {
    try {
        const int32_t number = LabelNumber(label);
        // For example, label "5" gives position 4, while "0" gives no position instead of -1.
        if (number >= 1) return number - 1;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Whether the record is the issue's, its ID read without the blanks around it. A text ID is
// compared where it stands: a job looks at every row of the list for each issue it writes.
bool RecordOfIssue(const std::vector<FieldValue>& record, std::string_view issueId) {
    // at() throws for a record with too few fields; RowsOfIssue catches that and skips the row.
    const FieldValue& id = record.at(kField銘柄ID);
    const auto* text = std::get_if<std::string>(&id);
    // An ID held as a non-string value is first turned into text by FieldText and then trimmed.
    if (!text) return TrimSpaces(FieldText(id)) == issueId;
    return SpacesTrimmed(*text) == issueId;
}

// The grid rows that show the issue: each row's label is its position in the recordset
// the grid shows, so the row is found by the issue's ID wherever a sort has put it.
std::vector<int> RowsOfIssue(const FlexGrid& grid, const std::string& issueId) {
    // The labels are positions in the recordset the grid was filled from, which stays paired with
    // the grid even after a new query replaces IssueListRecordset.
    const RecordsetPtr& shown = IssueList().ShownListRecordset;
    std::vector<int> rows;
    // Every matching row is kept, not only the first. A row whose label or record cannot be read
    // is skipped rather than ending the search.
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        try {
            if (RecordOfIssue(RecordAt(shown, LabelNumber(grid.TextMatrix(row, 0)) - 1), issueId))
                rows.push_back(row);
        } catch (const std::exception&) {
        }
    }
    return rows;
}

// Serves as the list row updater: gives false when no grid is registered, the issue is not shown,
// or anything throws.
bool ApplyEditsToListGrid(const std::vector<IssueEdit>& queue, const std::string& issueId) {
    try {
        FlexGrid* grid = ListServices().Links.FGR_該当銘柄;
        if (!grid) return false;
        const std::vector<int> rows = RowsOfIssue(*grid, issueId);
        if (rows.empty()) return false;
        for (const IssueEdit& edit : queue) {
            // Column 0 holds the position label that maps the row to its record, so no edit may
            // overwrite it.
            if (edit.GridColumn == 0) continue;
            const std::string value = GridValueOf(edit, issueId);
            for (int row : rows) grid->SetTextMatrix(row, edit.GridColumn, value);
        }
        SetListColumnAlignments(*grid);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void RegisterSelectionWindow(SelectionWindowLinks links) {
    ListServices().Links = std::move(links);
    ChildWindows().ClearSelectedRows = [] { ClearSelectedRows(); };
    ChildWindows().RefreshIssueList = [] { RefreshIssueList(); };
    SetListRowUpdater(ApplyEditsToListGrid);
    // The lambda reads the links each time it runs, and yields "" when no grid is registered.
    IssueList().Sources.SelectedIdList = [] {
        const FlexGrid* grid = ListServices().Links.FGR_該当銘柄;
        return grid ? MakeSelectedIdList(*grid) : std::string();
    };
}

void RemoveIssueFromList(const std::string& issueId) {
    RunTrapped([&] {
        FlexGrid* grid = ListServices().Links.FGR_該当銘柄;
        if (!grid) return;
        const std::vector<int> rows = RowsOfIssue(*grid, issueId);
        if (rows.empty()) return;
        // Rows are removed from the bottom up: for rows {3, 7}, removing 3 first would shift the
        // issue's other row to 6.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) grid->RemoveItem(*row);
        // The header row is not counted, and max keeps the count at 0 for an empty grid.
        SetListCountText(std::to_string(std::max(grid->Rows() - 1, 0)) + kListCountSuffix);
    });
}

void SetListCountText(const std::string& text) {
    const SelectionWindowLinks& links = ListServices().Links;
    if (links.SetListCountText) links.SetListCountText(text);
}

void SetListColumnAlignments(FlexGrid& grid) {
    grid.SetColAlignment(7, FlexAlign::RightCenter);
    for (int col : {9, 13, 14}) grid.SetColAlignment(col, FlexAlign::CenterCenter);
    for (int col : {4, 5, 15, 16}) grid.SetColAlignment(col, FlexAlign::LeftCenter);
}

// Clear followed by one row leaves only the header row, ready for FillIssueGrid to add rows.
void SetListGridHeaders(FlexGrid& grid) {
    RunTrapped([&] {
        grid.Clear();
        grid.SetRows(1);
        grid.SetCols(kListGridCols);
        SetSelectGridLayout(grid);
        SetListColumnAlignments(grid);
        WriteTitles(grid, kListTitles);
        // These set header-cell alignment separately from the column alignments set above.
        for (int col : kLeftTitleColumns) grid.SetFixedAlignment(col, FlexAlign::LeftCenter);
    });
}

void SetObservationGridHeaders(FlexGrid& grid) {
    RunTrapped([&] {
        grid.Clear();
        grid.SetRows(1);
        grid.SetCols(kObservationGridCols);
        SetObserveGridLayout(grid);
        WriteTitles(grid, kObservationTitles);
        grid.SetColAlignment(6, FlexAlign::CenterCenter);
        for (int col : {3, 4, 7}) grid.SetColAlignment(col, FlexAlign::LeftCenter);
    });
}

void UpdateSelectionMenus() {
    QWidget* window = ListServices().Links.FRM_選択;
    if (!window) return;
    // Every database menu is on except in text-data mode (-1).
    const bool enabled = TextData().TextDataMode != -1;
    for (const char* name : kDatabaseMenus) SetMenuEnabled(*window, name, enabled);
}

void MarkTextDataMode() {
    RunTrapped([] {
        FlexGrid& grid = ListGrid();
        SetFileGridLayout(grid);
        // The file's row is the list's one row, whatever the list before it found: a list
        // that found nothing left the grid disabled and no row label to select.
        grid.setEnabled(true);
        // Label "1" makes PositionOfLabel give position 0, so the file's row counts as a valid
        // selection.
        grid.SetTextMatrix(1, 0, "1");
        grid.SetTextMatrix(1, 4, TextData().TextDataTitle);
        grid.SetRow(1);
        // The same colouring as SelectAllRows, so the one row looks selected.
        grid.SetBackColor(grid.BackColorSel());
    });
}

void ShowAllIssues() {
    // The hourglass is set outside the trapped block and reset after it, whatever the block
    // reports.
    SetHourglass();
    RunTrapped([] {
        FlexGrid& grid = ListGrid();
        SetListCountText("");
        // The selection is cleared even when the query fails; ShowIssueList clears it again only
        // after a successful query.
        ClearSelectedRows();
        ShowIssueList(grid, kListAll);
        SelectWholeList(grid);
    });
    ResetPointer();
}

void ShowChuumokuIssues() {
    SetMainPointer(kHourglassPointer);
    // A fault here ends the command quietly: the list stays as the query left it.
    IgnoringErrors([] {
        FlexGrid& grid = ListGrid();
        ClearSelectedRows();
        // A failed query leaves the count text as it was.
        if (!ShowIssueList(grid, kListWatched)) return;
        SelectWholeList(grid);
        SetListCountText(std::to_string(std::max(grid.Rows() - 1, 0)) + kListCountSuffix);
    });
    SetMainPointer(kDefaultPointer);
}

void ShowChosenIssues() {
    RunTrapped([] {
        FlexGrid& grid = ListGrid();
        HideGrid(grid);
        // No query runs here: the grid is refilled from the recordset and the choice that
        // HandOverChosenRows stored.
        SetListGridHeaders(grid);
        EndTextDataMode();
        FillIssueGrid(grid);
        ShowGrid(grid);
        SelectAllRows(grid);
    });
}

bool CheckIssueSelected() {
    const FlexGrid* grid = ListServices().Links.FGR_該当銘柄;
    if (!grid || !CollectSelectedRows(*grid)) {
        MsgWarn(kSelectIssueMessage);
        return false;
    }
    // The current issue becomes the first entry of the rows just collected.
    IssueSelection().CurrentIssuePos = 0;
    return true;
}

bool GetCurrentIssueId(std::string& issueId) {
    if (TextData().TextDataMode == -1) {
        issueId.clear();
        return true;
    }
    // Gives RunTrapped's result, so false means reading the code failed.
    return RunTrapped([&] { GetSelectedCode(IssueSelection().CurrentIssuePos, issueId); });
}

// All or nothing: rows 2 to 4 labelled "5", "1", "9" give {4, 0, 8}, but one bad label returns
// before SelectedRows is touched.
bool CollectSelectedRows(const FlexGrid& grid) {
    bool collected = false;
    RunTrapped([&] {
        if (grid.Row() == 0) return;
        int32_t first = 0;
        int32_t last = 0;
        GetGridSelRange(grid, first, last);
        std::vector<int32_t> rows;
        // GetGridSelRange guarantees last >= first, so the reserved count is at least 1.
        rows.reserve(last - first + 1);
        for (int32_t row = first; row <= last; ++row) {
            const std::optional<int32_t> position = PositionOfLabel(grid.TextMatrix(row, 0));
            if (!position) return;
            rows.push_back(*position);
        }
        IssueSelection().SelectedRows = std::move(rows);
        collected = true;
    });
    return collected;
}

bool HandOverChosenRows(const FlexGrid& grid, const RecordsetPtr& records) {
    if (!CollectSelectedRows(grid)) return false;
    int32_t first = 0;
    int32_t last = 0;
    GetGridSelRange(grid, first, last);
    std::vector<std::string> texts;
    // Rows 1 to 3 give three labels plus the empty entry: four texts for three SelectedRows.
    for (int32_t row = first; row <= last; ++row) texts.push_back(grid.TextMatrix(row, 0));
    texts.emplace_back();
    IssueList().SelectedRowTexts = std::move(texts);
    // SelectedRows hold positions the grid's labels named; the fill reads them from these records.
    IssueList().IssueListRecordset = records;
    return true;
}

void SelectAllRows(FlexGrid& grid) {
    RunTrapped([&] {
        if (grid.Rows() <= 1) return;
        grid.SetRow(1);
        grid.SetRowSel(grid.Rows() - 1);
        grid.SetBackColor(grid.BackColorSel());
    });
}

void GetGridSelRange(const FlexGrid& grid, int32_t& first, int32_t& last) {
    // Order-independent: a block dragged upward has Row 5 and RowSel 2 and still gives 2 to 5.
    first = std::min(grid.Row(), grid.RowSel());
    last = std::max(grid.Row(), grid.RowSel());
}

void HandListToPrintDialog(QWidget& window, const FlexGrid& grid, const char* callerName) {
    // Without printers, the message shows and neither the cursor nor the print settings change.
    if (QueryPrinters().Printers.empty()) {
        MsgInfo(kNoPrinterMessage);
        return;
    }
    window.setCursor(Qt::WaitCursor);
    RunTrapped([&] {
        PrintSettei& print = Settei().Record.PrintSettei;
        GetGridSelRange(grid, print.FirstRow, print.LastRow);
        print.PrintCaller = callerName;
        const auto& show = Selection().Routines.ShowPrintDialog;
        // With no dialog routine set, the print settings are still written.
        if (show) show(&window);
    });
    window.unsetCursor();
}

std::string MakeSelectedIdList(const FlexGrid& grid) {
    int32_t first = 0;
    int32_t last = 0;
    GetGridSelRange(grid, first, last);
    std::string ids;
    // The header row stands for no issue: with only it selected the list is empty.
    for (int32_t row = std::max(first, grid.FixedRows()); row <= last; ++row) {
        const int32_t position = LabelNumber(grid.TextMatrix(row, 0)) - 1;
        const auto& record = RecordAt(IssueList().IssueListRecordset, position);
        ids += SqlText(FieldText(record.at(kField銘柄ID))) + ",";
    }
    if (ids.empty()) return "";
    // Drops the trailing comma; each ID is quoted by SqlText before joining.
    ids.pop_back();
    return "銘柄ID IN (" + ids + ") And ";
}

bool ShowIssueList(FlexGrid& grid, int mode) {
    bool shown = false;
    RunTrapped([&] {
        RecordsetPtr result;
        // A failed query returns before anything is changed.
        if (!QueryIssueList(mode, result)) return;
        IssueList().IssueListRecordset = std::move(result);
        // The positions of an earlier selection name rows of the previous query.
        ClearSelectedRows();
        HideGrid(grid);
        SetListGridHeaders(grid);
        // Re-enables the database menus, since the list now shows database issues.
        EndTextDataMode();
        FillIssueGrid(grid);
        ShowGrid(grid);
        shown = true;
    });
    return shown;
}

void FillIssueGrid(FlexGrid& grid) {
    const RecordsetPtr recordset = IssueList().IssueListRecordset;
    // From here on the grid's labels are positions in this recordset, even when the fill
    // stops half-way: returning to the list must not pair them with another one.
    IssueList().ShownListRecordset = recordset;
    RunTrapped([&] {
        IssueSelectionState& selection = IssueSelection();
        int32_t filled = 0;
        // A missing or empty recordset disables the grid and shows a count of 0.
        if (!recordset || recordset->RecordCount() == 0) {
            grid.setEnabled(false);
        } else {
            grid.setEnabled(true);
            // The memo and watch lookups are built once per fill, not once per row.
            const IssueValueLookup memos = IssueValueIndex(TextStores().MemoText);
            const IssueValueLookup watches = IssueValueIndex(TextStores().ChuumokuText);
            if (selection.SelectedCount() > 0) {
                for (int32_t k = 0; k < selection.SelectedCount(); ++k) {
                    // Too few texts throws; RunTrapped catches it, the rows already added stay,
                    // and the count is not written.
                    if (k >= static_cast<int32_t>(IssueList().SelectedRowTexts.size()))
                        throw std::out_of_range(kErrSubscriptOutOfRange);
                    const std::string label =
                        std::to_string(LabelNumber(IssueList().SelectedRowTexts[k]));
                    grid.AddItem(IssueGridLine(RecordAt(recordset, selection.SelectedRows[k]),
                                               label, memos, watches));
                    ++filled;
                }
                // Once used, the choice is cleared, so the next fill shows every record.
                ClearSelectedRows();
            } else {
                for (int32_t position = 0; position < recordset->RecordCount(); ++position) {
                    // The third record is labelled "3", the position PositionOfLabel maps back to
                    // record 2.
                    grid.AddItem(IssueGridLine(recordset->Row(position),
                                               std::to_string(position + 1), memos, watches));
                    ++filled;
                }
            }
        }
        SetListCountText(std::to_string(filled) + kListCountSuffix);
        // The current cell is left on the header row, so CollectSelectedRows reports no selection
        // until rows are picked or SelectAllRows runs.
        grid.SetCol(0);
        grid.SetRow(0);
    });
}

void EndTextDataMode() {
    RunTrapped([] {
        // Only text-data mode (-1) is left; any other mode returns unchanged.
        if (TextData().TextDataMode != -1) return;
        TextData().TextDataMode = 0;
        // Runs after the mode changes, since UpdateSelectionMenus reads it.
        UpdateSelectionMenus();
        if (FlexGrid* grid = ListServices().Links.FGR_該当銘柄) SetSelectGridLayout(*grid);
    });
}

void HideGrid(FlexGrid& grid) {
    RunTrapped([&] {
        // Redraw stays off while rows change; ShowGrid turns it back on and shows the grid.
        grid.SetRedraw(false);
        grid.setVisible(false);
    });
}

void ShowGrid(FlexGrid& grid) {
    RunTrapped([&] {
        grid.SetRedraw(true);
        grid.setVisible(true);
    });
}

// The option named `option` chosen: the box `enabled` takes input with its text
// selected, the box `disabled` looks disabled.
static void PresetSearch(QWidget* searchWindow, const char* option, const char* enabled,
                         const char* disabled) {
    RunTrapped([&] {
        QWidget* window = RequireControl(searchWindow);
        RequireControl(window->findChild<QAbstractButton*>(QString::fromUtf8(option)))
            ->setChecked(true);
        QWidget* off = RequireControl(window->findChild<QWidget*>(QString::fromUtf8(disabled)));
        QWidget* on = RequireControl(window->findChild<QWidget*>(QString::fromUtf8(enabled)));
        // SelectAllText means typing replaces the enabled box's previous text.
        SetDisabledLook(window, off);
        SetEnabledLook(on);
        SelectAllText(on);
    });
}

void SetSearchByName(QWidget* searchWindow) {
    PresetSearch(searchWindow, "OPT_銘柄名検索", "TXT_Name", "TXT_Code");
}

void SetSearchByCode(QWidget* searchWindow) {
    PresetSearch(searchWindow, "OPT_コード検索", "TXT_Code", "TXT_Name");
}

void InitFoundIssuesGrid(FlexGrid& grid) {
    constexpr int kFoundGridCols = 4;
    grid.Clear();
    grid.SetRows(1);
    grid.SetCols(kFoundGridCols);
    SetSearchGridLayout(grid);
    grid.SetTextMatrix(0, 1, "コード");
    grid.SetTextMatrix(0, 2, "市場");
    grid.SetTextMatrix(0, 3, "銘柄名");
    // Column 0 gets no title; AddFoundIssueRows writes each row's 1-based position there.
    for (int col : {3, 2}) grid.SetColAlignment(col, FlexAlign::LeftCenter);
}

void AddFoundIssueRows(FlexGrid& grid, const Recordset& found) {
    for (int position = 0; position < found.RecordCount(); ++position) {
        const std::vector<FieldValue>& record = found.Row(position);
        // Tab-separated cells fill columns 0 to 3: the third record's row starts with "3". A
        // record with too few fields throws here, untrapped.
        grid.AddItem(std::to_string(position + 1) + "\t" + FieldText(record.at(kField証券コード)) +
                     "\t" + FieldText(record.at(kField市場名)) + "\t" +
                     FieldText(record.at(kField銘柄名)));
    }
}
