/*
 * Runs the print command: it checks that the command is enabled and a printer exists, then prints
 * the issue list or the chart view. With QuickPrintFlag at -1 it prints at once after a
 * confirmation; otherwise it opens the print dialog. InstallPrintingCommands must run first, since
 * the command, the dialog and the chart-view print are reached through the routine and hook slots
 * it fills. Errors come back as text for a warning box.
 */
#include "printing/commands.h"

#include <string>

#include "foundation/state.h"
#include "foundation/trap.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/printers.h"
#include "platform/run_time_errors.h"
#include "printing/chart_print.h"
#include "printing/print_dialog.h"
#include "printing/print_dispatch.h"
#include "printing/select_list_print.h"
#include "printing/state.h"
#include "ui/frame_access.h"
#include "views/chart_controls.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"
#include "views/state.h"
#include "views/view_rules.h"

namespace {

constexpr const char* kStartPrintQuestion = "印刷を開始しますか？";

// Runs a print; false with the description of what it threw.
template <typename Print>
bool RunReporting(Print&& print, std::string& error) {
    // Only std::exception is caught and described; any other throw passes through.
    try {
        print();
        return true;
    } catch (const std::exception& e) {
        error = ErrorDescription(e);
        return false;
    }
}

void ShowPrintDialogOverFrame() {
    const auto& show = Selection().Routines.ShowPrintDialog;
    // The dialog is parented to the main frame when there is one; with no routine installed
    // nothing happens.
    if (show) show(MainFrameExists() ? static_cast<QWidget*>(&MainFrame()) : nullptr);
}

}  // namespace

void PrintIssueList() {
    const FlexGrid& grid = SelectionWindow().Grid();
    // With grid row 0 the user is asked to select an issue and nothing prints.
    if (grid.Row() == 0) {
        MsgWarn(kSelectIssueMessage);
        return;
    }
    PrintSettei& print = Settei().Record.PrintSettei;
    // The selected rows and caller go into the shared print settings before either path runs.
    GetGridSelRange(grid, print.FirstRow, print.LastRow);
    print.PrintCaller = "FRM_選択";
    if (Selection().QuickPrintFlag == -1) {
        if (MsgOkCancel(kStartPrintQuestion) != kAnswerOk) return;
        std::string error;
        if (!PrintSelectList(print.FirstRow, print.LastRow, Settei().PrintJob, error))
            MsgWarn(error);
        return;
    }
    ShowPrintDialogOverFrame();
}

void PrintChartView() {
    if (Selection().QuickPrintFlag != -1) {
        ShowPrintDialogOverFrame();
        return;
    }
    if (MsgOkCancel(kStartPrintQuestion) != kAnswerOk) return;
    const ChartPrintHooks& charts = ChartPrinting();
    // PrintByRedraw picks between drawing the charts anew and pasting the windows' pictures.
    const auto& print = PrintByRedraw() ? charts.PrintChartsRedraw : charts.PrintChartsPicture;
    std::string error;
    // A missing hook does nothing, and only a non-empty error is shown.
    if (print && !print(Settei().PrintJob, error) && !error.empty()) MsgWarn(error);
}

void PrintCommand() {
    if (!IsCommandEnabled(19)) return;
    if (QueryPrinters().Printers.empty()) {
        MsgInfo(kNoPrinterMessage);
        // Resetting the flag to 0 makes the next command open the dialog instead of printing at
        // once.
        Selection().QuickPrintFlag = 0;
        return;
    }
    if (Views().ViewKind == kViewList) {
        WithMainPointer(PrintIssueList);
        return;
    }
    if (const auto& print = Selection().Routines.PrintChartView) WithMainPointer(print);
}

void InstallPrintingCommands() {
    Selection().Routines.PrintCommand = PrintCommand;
    Selection().Routines.ShowPrintDialog = ShowPrintDialog;
    Selection().Routines.PrintChartView = PrintChartView;
    // A failure of the page itself comes back as its description; the picture copy's own
    // failures are reported inside it, and its result is not looked at.
    ChartPrinting().PrintChartsRedraw = [](const PrintSettei& settings, std::string& error) {
        return RunReporting([&] { PrintChartsRedraw(settings); }, error);
    };
    ChartPrinting().PrintChartsPicture = [](const PrintSettei& settings, std::string& error) {
        return RunReporting([&] { PrintChartsPicture(settings); }, error);
    };
}
