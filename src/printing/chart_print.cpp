/*
 * Prints the chart view on show in one of two ways: by redraw, where each chart is drawn anew from
 * its loaded series, or by picture, where the chart windows' pane images are pasted at places
 * worked out from the paper kind and the measured digit size. Both ways pick the layout from the
 * view number: 4 is kagi, 5 to 7 are daily, weekly and monthly, 8 to 10 pair a candle chart with
 * kagi, 11 shows all four, and 104 to 107 show one kind across many issues. Each opens a
 * ChartDocument on the current printer, prints the page header and the charts, and ends the
 * document; any way out before End discards it. The multi-issue redraw moves the shared
 * current-issue position while it loads each issue and puts it back afterward.
 */
#include "printing/chart_print.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <stdexcept>

#include "analysis/chart_loading.h"
#include "analysis/kagi.h"
#include "analysis/lines_geometry.h"
#include "analysis/state.h"
#include "drawing/kagi_chart.h"
#include "drawing/printed_candle_chart.h"
#include "drawing/printed_kagi_chart.h"
#include "foundation/printer_setup.h"
#include "foundation/state.h"
#include "foundation/text_utils.h"
#include "foundation/trap.h"
#include "platform/app_path.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"
#include "platform/printers.h"
#include "platform/run_time_errors.h"
#include "platform/surface.h"
#include "printing/chart_page.h"
#include "printing/state.h"
#include "views/chart_views.h"
#include "views/chart_window.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/state.h"
#include "views/view_rules.h"

namespace {

constexpr const char* kInterrupted = "処理が中断されました。";
constexpr const char* kPageFont = "ＭＳ 明朝";
constexpr double kPageFontPoints = 10;
constexpr double kCaptionPoints = 12;
constexpr double kCellTitlePoints = 9;
constexpr ColorNumber kBlack = RgbColor(0, 0, 0);

// View and chart kinds share these numbers; a multi-issue view is its kind plus kMultiViewOffset,
// so 105 is the daily kind across issues.
constexpr int32_t kKagi = 4;
constexpr int32_t kDaily = 5;
constexpr int32_t kWeekly = 6;
constexpr int32_t kMonthly = 7;
constexpr int32_t kMultiViewOffset = 100;

// Accepts views 4 to 11 and the four multi-issue views 104 to 107; any other view has no chart to
// print.
bool IsChartView(int32_t view) {
    return (view >= 4 && view <= 11) || (view >= 104 && view <= 107);
}

// The per-kind tables are indexed through KindIndex, not by the kind number itself.
int32_t DisplayCountOf(int32_t kind) {
    return Views().DisplayCount[KindIndex(kind)];
}
int32_t IssuesPerWindowOf(int32_t kind) {
    return Views().IssuesPerWindow[KindIndex(kind)];
}

// When the list print state holds a clock, it gives the header's time instead of the system clock.
QDateTime Now() {
    const ListPrintState& state = ListPrint();
    return state.Clock ? state.Clock() : QDateTime::currentDateTime();
}

// One chart page on the current printer, over the whole sheet. The document begins with the
// first drawing; leaving without End discards it, so no way out leaves a page open for the
// next job to inherit.
class ChartDocument {
  public:
    ChartDocument() : printer_(CurrentPrinter()) {
        // A file of its own: an earlier job's print is never written over.
        if (printer_.outputFormat() == QPrinter::PdfFormat)
            printer_.setOutputFileName(QtFileName(NextPdfPrintFile()));
        // Full page puts the origin at the sheet's corner, so the twip offsets of the header and
        // layouts are measured from the paper edge.
        printer_.setFullPage(true);
    }
    // Once End or Close has cleared begun_, this leaves the printer untouched, so a document that
    // was ended is not discarded as well.
    ~ChartDocument() { Abort(); }
    ChartDocument(const ChartDocument&) = delete;
    ChartDocument& operator=(const ChartDocument&) = delete;

    // The first call hooks the surface to the printer and sets the page font, size and colour;
    // later calls return the same surface without resetting them.
    Surface& Page() {
        if (!begun_) {
            surface_.SetDevice(&printer_);
            surface_.SetFontFace(QString::fromUtf8(kPageFont));
            surface_.SetFontSize(kPageFontPoints);
            surface_.SetForeColor(kBlack);
            begun_ = true;
        }
        return surface_;
    }
    // After a failed end or an abort the document is done with its printer, which is
    // renewed.
    void End() {
        const bool begun = begun_;
        const bool ended = Close();
        if (begun) EndPrintedDocument(printer_, ended);
    }
    void Abort() {
        const bool begun = begun_;
        Close();
        if (begun) DiscardPrintedDocument(printer_);
    }

  private:
    // Ends the surface, detaches it and clears begun_, reporting whether the end succeeded; Page
    // would then begin a fresh document.
    bool Close() {
        const bool ended = surface_.End();
        surface_.SetDevice(nullptr);
        begun_ = false;
        return ended;
    }

    // Refers to the shared current printer; the document does not own it.
    QPrinter& printer_;
    Surface surface_;
    bool begun_ = false;
};

// Clears bold, italic and underline, since the caption turns all three on and later text must
// print plain.
void SetPlainFont(Surface& page, double points) {
    page.SetFontBold(false);
    page.SetFontItalic(false);
    page.SetFontUnderline(false);
    page.SetFontSize(points);
}

// Empty without the main frame, so the header's caption line prints nothing.
std::string MainCaption() {
    return MainFrameExists() ? MainFrame().windowTitle().toStdString() : std::string();
}

// The header of both methods; its errors reach the caller.
void PrintPageHeader(Surface& page) {
    // One unit per twip from the top left, so the offsets below are in twips at 1440 per inch:
    // 1134 is about 2 cm and 1417 about 2.5 cm.
    const double width = page.WidthTwips();
    page.SetScale(0, 0, width, page.HeightTwips());
    page.SetForeColor(kBlack);
    SetPlainFont(page, kPageFontPoints);
    // The date starts 3118.5 twips, about 5.5 cm, left of the right edge.
    page.SetCurrentX(width - 3118.5);
    // Subtracting one digit's height puts the bottom of the date line at 1134 twips rather than
    // its top.
    page.SetCurrentY(1134 - page.TextHeight("0"));
    page.Print(Now().toString(QStringLiteral("yyyy/MM/dd HH:mm")).toStdString());
    page.SetFontBold(true);
    page.SetFontItalic(true);
    page.SetFontUnderline(true);
    page.SetFontSize(kCaptionPoints);
    // The caption prints bold, italic and underlined at 12 points, 1134 twips from the left with
    // its bottom at 1417 twips.
    page.SetCurrentX(1134);
    page.SetCurrentY(1417 - page.TextHeight("0"));
    page.Print(MainCaption());
}

ChartWindow& WindowOf(int32_t kind) {
    ChartWindow* window = FindChartWindow(kind);
    // A missing window throws kMissingObjectError, which ends whichever layout asked for it.
    if (!window) throw std::runtime_error(kMissingObjectError);
    return *window;
}

// The window's chart-type label ("[日足]"), "" without the window.
std::string ChartTypeLabel(int32_t kind) {
    const ChartWindow* window = FindChartWindow(kind);
    // The label is found by object name; a missing label also gives an empty string.
    const auto* label = window ? window->findChild<QLabel*>(QStringLiteral("LBL_ChtTyp")) : nullptr;
    return label ? label->text().toStdString() : std::string();
}

// ---- By redraw ----

void ReportInterrupted(bool printed) {
    // Reports a failed chart without stopping the charts that follow.
    if (!printed) MsgInfo(kInterrupted);
}

// The issue's series of the kind, loaded (and turned into kagi strokes for the kagi kind);
// nullptr after a failure, which the loading routine has reported. `unmoved`: the kagi
// chart's bars never moved its line.
SeriesRecord* LoadIssueSeries(int32_t kind, const std::string& issueId, bool& unmoved) {
    unmoved = false;
    if (!LoadChartSeries(issueId, kind)) return nullptr;
    // Every kind but kagi prints straight from the record the loader filled.
    if (kind != kKagi) return &RecordOfChart(kind);
    SeriesState& series = Series();
    SeriesRecord& kagi = series.KagiSeries;
    // The kagi strokes are built from the daily series copied into the kagi record; with no daily
    // points BuildKagi is skipped and the empty record is returned.
    kagi.Points = series.DailySeries.Points;
    kagi.Count = series.DailySeries.Count;
    if (kagi.Count > 0 && !BuildKagi(issueId, unmoved)) return nullptr;
    return &kagi;
}

// Loads one issue and prints it into cell cellIndex of the grid; true only when the trapped body
// ran through and the cell printed, so a failed load gives false.
bool PrintIssueCell(Surface& page, int32_t kind, int32_t cellIndex, const std::string& issueId,
                    const std::string& title) {
    bool printed = false;
    const bool ran = RunTrapped([&] {
        bool unmoved = false;
        SeriesRecord* record = LoadIssueSeries(kind, issueId, unmoved);
        if (!record) return;
        const int32_t cells = IssuesPerWindowOf(kind);
        const int32_t count = DisplayCountOf(kind);
        // For a kagi line that never moved, the explanatory cell prints first and its result
        // becomes the cell's result.
        printed = !unmoved || PrintUnmovedKagiCell(page, count, title, cellIndex, cells);
        // A record with no points ends here with the result set above, so an issue without points
        // counts as printed unless its unmoved note failed.
        if (record->Count == 0) return;
        record->ChartKind = kind;
        // The record is marked with its kind and first shown point before drawing, and the options
        // come from the multi-issue view's settings, kind plus 100.
        record->FirstShownPoint = kShowLatestPoints;
        const PrintChartOptions options = PrintOptionsFromSettei(kind + kMultiViewOffset);
        printed = kind == kKagi
                      ? PrintKagiCell(page, *record, count, title, cellIndex, cells, options,
                                      CurrentKagiTables())
                      : PrintCandleCell(page, *record, count, title, cellIndex, cells, options);
    });
    return ran && printed;
}

// The kagi chart of the view on show has bars but no stroke: its page says why.
bool KagiUnmovedOnShow() {
    return Series().KagiSeries.Count == 0 && Views().KagiUnmoved;
}

// Prints up to one window's worth of issues, starting at the current issue position, into the
// cells of one page; the first failure shows the interrupted message and skips the rest.
void PrintMultiPages(Surface& page, int32_t kind) {
    IssueSelectionState& selection = IssueSelection();
    const int32_t start = selection.CurrentIssuePos;
    // The view and the next command go on with the page's first issue, whatever happens.
    struct Restore {
        int32_t Start;
        ~Restore() {
            IssueSelection().CurrentIssuePos = Start;
            ResetPointer();
        }
    } restore{start};
    SetHourglass();
    // Zero or less when the position is at or past the end of the selection, and then no cell
    // prints. Example: 10 selected, start 8 and 4 cells per window print issues 8 and 9 into cells
    // 0 and 1.
    const int32_t remaining = selection.SelectedCount() - start;
    const int32_t cells = IssuesPerWindowOf(kind);
    for (int32_t i = 0; i < cells && i < remaining; ++i) {
        selection.CurrentIssuePos = start + i;
        std::string title;
        // A title that cannot be read prints as empty instead of stopping the page.
        if (!GetCurrentTitle(title)) title.clear();
        std::string issueId;
        // A missing issue id stops the page just as a failed cell does.
        if (!GetCurrentIssueId(issueId) || !PrintIssueCell(page, kind, i, issueId, title)) {
            MsgInfo(kInterrupted);
            return;
        }
    }
}

// View 11: the four charts as cells of one grid, in the order of the picture page.
void PrintFourCells(Surface& page) {
    SeriesState& series = Series();
    const PrintChartOptions options = PrintOptionsFromSettei(11);
    // Kagi goes in cell 0 of 4, then daily, weekly and monthly in cells 1 to 3, all with view 11's
    // options; each failure is reported and the other cells still print.
    ReportInterrupted(KagiUnmovedOnShow()
                          ? PrintUnmovedKagiChartCell(page, DisplayCountOf(kKagi), 0, 4)
                          : PrintKagiChartCell(page, series.KagiSeries, DisplayCountOf(kKagi), 0, 4,
                                               options, CurrentKagiTables()));
    int32_t cell = 1;
    for (int32_t kind : {kDaily, kWeekly, kMonthly}) {
        ReportInterrupted(PrintCandleCell(page, RecordOfChart(kind), DisplayCountOf(kind),
                                          ChartTypeLabel(kind), cell++, 4, options));
    }
}

// Draws the view's charts from the series already loaded, with the options of that view's
// settings.
void PrintViewCharts(Surface& page, int32_t view) {
    SeriesState& series = Series();
    const PrintChartOptions options = PrintOptionsFromSettei(view);
    const auto kagi = [&] {
        ReportInterrupted(KagiUnmovedOnShow()
                              ? PrintUnmovedKagiChart(page, DisplayCountOf(kKagi), options)
                              : PrintKagiChart(page, series.KagiSeries, DisplayCountOf(kKagi),
                                               options, CurrentKagiTables()));
    };
    const auto candles = [&](int32_t kind) {
        ReportInterrupted(
            PrintCandleChart(page, RecordOfChart(kind), DisplayCountOf(kind), options));
    };
    if (view == kKagi) {
        kagi();
    } else if (view >= kDaily && view <= kMonthly) {
        candles(view);
    } else if (view >= 8 && view <= 10) {
        candles(view - 3);
        kagi();
    } else if (view == 11) {
        PrintFourCells(page);
    } else {
        PrintMultiPages(page, view - kMultiViewOffset);
    }
}

// ---- By picture ----

void PaintLine(Surface& pane, const LinePlacement& line, ColorNumber color) {
    if (line.Visible) pane.Line(line.X1, line.Y1, line.X2, line.Y2, color);
}

void PaintBarrier(Surface& pane, const ShapePlacement& shape, ColorNumber color) {
    if (!shape.Visible) return;
    pane.SetFillColor(color);
    pane.Box(shape.Left, shape.Top, shape.Width, shape.Top - shape.Height, color);
}

// The chart window's four pictures with their top left corner at (x, y).
void PasteChartWindow(Surface& page, ChartWindow& window, int32_t x, int32_t y,
                      const ChartBoxes& boxes) {
    QImage price;
    // When composing fails, price still holds the plain copy taken at its start, and that copy is
    // pasted.
    ComposeChartWorkPane(window, price);
    page.PaintPicture(price, x, y, boxes.BoxWidth, boxes.BoxHeight);
    // The label picture sits right of the price box; volume and then dates stack below it at
    // BoxWidth.
    page.PaintPicture(window.Pane("PIC_Cht11")->image(), x + boxes.BoxWidth, y, boxes.LabelWidth,
                      boxes.BoxHeight);
    page.PaintPicture(window.Pane("PIC_Cht20")->image(), x, y + boxes.BoxHeight, boxes.BoxWidth,
                      boxes.VolumeHeight);
    page.PaintPicture(window.Pane("PIC_Cht30")->image(), x,
                      y + boxes.BoxHeight + boxes.VolumeHeight, boxes.BoxWidth, boxes.DateHeight);
}

bool PrintChartFormPicture(Surface& page, int32_t kind) {
    return RunTrapped([&] {
        ChartPrintState& state = ChartPrint();
        // The boxes are kept in the shared print state for the pasting steps that read them.
        state.Boxes = SingleChartBoxes(state.PaperKind);
        PasteChartWindow(page, WindowOf(kind), state.Origin.X, state.Origin.Y, state.Boxes);
    });
}

bool PrintTwoChartPicture(Surface& page, int32_t view) {
    return RunTrapped([&] {
        ChartPrintState& state = ChartPrint();
        state.Boxes = TwoChartBoxes(state.PaperKind, state.PrintDigitHeight);
        // The candle chart (view minus 3) goes at the origin and kagi at the place
        // SecondChartPlace derives from the origin and boxes.
        PasteChartWindow(page, WindowOf(view - 3), state.Origin.X, state.Origin.Y, state.Boxes);
        const PagePoint second = SecondChartPlace(state.Origin, state.Boxes);
        PasteChartWindow(page, WindowOf(kKagi), second.X, second.Y, state.Boxes);
    });
}

bool PrintFourChartPicture(Surface& page) {
    return RunTrapped([&] {
        ChartPrintState& state = ChartPrint();
        state.Boxes = FourChartBoxes(state.PaperKind, state.PrintDigitHeight);
        const ChartBoxes& boxes = state.Boxes;
        const auto places = FourChartPlaces(state.Origin, boxes, state.PrintDigitHeight);
        const int32_t kinds[] = {kKagi, kDaily, kWeekly, kMonthly};
        // Kagi, daily, weekly and monthly go into the four places in turn; a missing window throws
        // and ends the whole layout.
        for (int i = 0; i < 4; ++i) {
            ChartWindow& window = WindowOf(kinds[i]);
            PasteChartWindow(page, window, places[i].X, places[i].Y, boxes);
            SetPlainFont(page, kCellTitlePoints);
            page.SetForeColor(kBlack);
            // Each chart-type label prints right of its price box, level with the top of its date
            // strip.
            page.SetCurrentX(places[i].X + boxes.BoxWidth);
            page.SetCurrentY(places[i].Y + boxes.BoxHeight + boxes.VolumeHeight);
            page.Print(ChartTypeLabel(kinds[i]));
        }
    });
}

std::string CellTitleText(const ChartWindow& window, int32_t index) {
    // Matches the title edit whose Index property equals the cell; with none, it throws.
    for (const QLineEdit* title : window.findChildren<QLineEdit*>(QStringLiteral("TXT_Title")))
        if (title->property("Index").toInt() == index) return title->text().toStdString();
    throw std::runtime_error(kMissingObjectError);
}

void PrintCellCaption(Surface& page, int32_t x, int32_t y, const std::string& text, int32_t limit) {
    page.SetFontUnderline(true);
    page.SetFontSize(kCellTitlePoints);
    page.SetForeColor(kBlack);
    page.SetCurrentX(x);
    page.SetCurrentY(y);
    // LeftSjis cuts the title to limit, the grid's title byte count; the underline stays on after
    // the call.
    page.Print(LeftSjis(text, limit));
}

// The cell's picture with a rule under it and one on its right from the title's height.
void PrintCellPicture(Surface& page, int32_t x, int32_t y, PictureBox& picture) {
    const ChartPrintState& state = ChartPrint();
    const int32_t width = state.Boxes.BoxWidth;
    const int32_t height = state.Boxes.BoxHeight;
    page.PaintPicture(picture.image(), x, y, width, height);
    page.Line(x, y + height, x + width, y + height, kBlack);
    // The right rule starts one digit height above the picture, beside the title.
    page.Line(x + width, y - state.PrintDigitHeight, x + width, y + height, kBlack);
}

// Lays the window's issue cells on a grid sized from the cell count, paper kind and digit size;
// without a grid the body returns before printing any cell.
bool PrintMultiIssuePicture(Surface& page, int32_t view) {
    return RunTrapped([&] {
        ChartPrintState& state = ChartPrint();
        const int32_t kind = view - kMultiViewOffset;
        ChartWindow& window = WindowOf(kind);
        const auto grid = IssueCellGridOf(IssuesPerWindowOf(kind), state.PaperKind,
                                          state.PrintDigitWidth, state.PrintDigitHeight);
        if (!grid) return;
        // The cells hold one picture each, so only the box size and row gap are set;
        // PrintCellPicture reads the boxes from the shared state, so this must precede the loop.
        state.Boxes = ChartBoxes{grid->BoxWidth, grid->BoxHeight, 0, 0, 0, grid->RowGap};
        for (int32_t i = 0; i < IssuesPerWindowOf(kind); ++i) {
            const IssueCellPlace place =
                IssueCellPlaceOf(*grid, state.Origin, state.PrintDigitHeight, i);
            PrintCellCaption(page, place.X, place.TitleY, CellTitleText(window, i),
                             grid->TitleBytes);
            PrintCellPicture(page, place.X, place.PictureY, window.Cell(i));
        }
    });
}

bool LayOutPicturePage(Surface& page, int32_t view) {
    // Same view numbers as the redraw path; any view not matched here is taken as a multi-issue
    // view.
    if (view >= kKagi && view <= kMonthly) return PrintChartFormPicture(page, view);
    if (view >= 8 && view <= 10) return PrintTwoChartPicture(page, view);
    if (view == 11) return PrintFourChartPicture(page);
    return PrintMultiIssuePicture(page, view);
}

void MeasureDigit(Surface& page) {
    ChartPrintState& state = ChartPrint();
    // A positive override replaces the measured width or height of the digit 0; measuring needs
    // the page font, so this must follow Page.
    state.PrintDigitWidth =
        state.DigitWidthOverride > 0 ? state.DigitWidthOverride : page.TextWidth("0");
    state.PrintDigitHeight =
        state.DigitHeightOverride > 0 ? state.DigitHeightOverride : page.TextHeight("0");
}

}  // namespace

void PrintChartsRedraw(const PrintSettei& settings) {
    const int32_t view = Views().ViewKind;
    // Nothing to draw for another view: no document is begun at all.
    if (!IsChartView(view)) return;
    // Set before the document is built, since its constructor reads the printer's output format.
    SetPrinterDefaults(settings);
    ChartDocument document;
    Surface& page = document.Page();
    // The header prints first and the charts over it.
    PrintPageHeader(page);
    PrintViewCharts(page, view);
    document.End();
}

// One entry point per kind, all sharing PrintMultiPages.
void PrintMultiKagiPages(Surface& page) {
    PrintMultiPages(page, kKagi);
}
void PrintMultiDailyPages(Surface& page) {
    PrintMultiPages(page, kDaily);
}
void PrintMultiWeeklyPages(Surface& page) {
    PrintMultiPages(page, kWeekly);
}
void PrintMultiMonthlyPages(Surface& page) {
    PrintMultiPages(page, kMonthly);
}

// One entry point per kind, all sharing PrintIssueCell.
bool PrintIssueKagiCell(Surface& page, int32_t cellIndex, const std::string& issueId,
                        const std::string& title) {
    return PrintIssueCell(page, kKagi, cellIndex, issueId, title);
}
bool PrintIssueDailyCell(Surface& page, int32_t cellIndex, const std::string& issueId,
                         const std::string& title) {
    return PrintIssueCell(page, kDaily, cellIndex, issueId, title);
}
bool PrintIssueWeeklyCell(Surface& page, int32_t cellIndex, const std::string& issueId,
                          const std::string& title) {
    return PrintIssueCell(page, kWeekly, cellIndex, issueId, title);
}
bool PrintIssueMonthlyCell(Surface& page, int32_t cellIndex, const std::string& issueId,
                           const std::string& title) {
    return PrintIssueCell(page, kMonthly, cellIndex, issueId, title);
}

bool PrintChartsPicture(const PrintSettei& settings) {
    const int32_t view = Views().ViewKind;
    if (!IsChartView(view)) return false;
    // Unlike the redraw path, a throw from setup or layout is shown as a warning here and turned
    // into false.
    try {
        SetPrinterDefaults(settings);
        ChartDocument document;
        Surface& page = document.Page();
        MeasureDigit(page);
        ChartPrintState& state = ChartPrint();
        // The paper kind comes from the size choice and whether OPT_縦 is -1; the layouts read it
        // and the origin from the shared state.
        state.PaperKind = PaperKindOf(settings.CBO_Size, settings.OPT_縦 == -1);
        state.Origin = ChartPageOriginOf(state.PaperKind);
        // A layout that failed has said why; leaving discards the document.
        if (!LayOutPicturePage(page, view)) return false;
        // Here the header prints after the pictures; its result is not looked at and the document
        // ends either way.
        PrintChartHeader(page);
        document.End();
        return true;
    } catch (const std::exception& e) {
        MsgWarn(ErrorDescription(e));
        return false;
    }
}

// Redraws the price picture with its overlay in the window's PIC_Cht00 work pane, sized and scaled
// like the price pane, and copies the result into composed.
bool ComposeChartWorkPane(ChartWindow& window, QImage& composed) {
    ChartPricePane& price = window.PricePane();
    composed = price.image().copy();
    return RunTrapped([&] {
        Surface& source = price.surface();
        const double left = source.ScaleLeft();
        const double top = source.ScaleTop();
        const double width = source.ScaleWidth();
        const double height = source.ScaleHeight();
        const QImage chart = price.image().copy();
        PictureBox& work = *window.Pane("PIC_Cht00");
        work.resize(price.size());
        Surface& pane = work.surface();
        pane.Clear();
        // The work pane takes the price pane's user scale, so overlay coordinates in that scale
        // land on the same points of the picture.
        pane.SetScale(left, top, left + width, top + height);
        pane.PaintPicture(chart, left, top, width, height);
        pane.SetFillStyle(FillStyle::DiagonalCross);
        const PriceOverlay& overlay = OverlayOf(window.ChartKind());
        PaintLine(pane, overlay.LIN_斜線T10[0], RgbColor(255, 0, 0));
        PaintLine(pane, overlay.LIN_斜線B10[0], RgbColor(0, 0, 255));
        PaintBarrier(pane, overlay.SHP_関門10[0], RgbColor(0, 255, 0));
        const ColorNumber grey = RgbColor(128, 128, 128);
        for (int i = 1; i <= 3; ++i) {
            PaintLine(pane, overlay.LIN_斜線T10[i], grey);
            PaintLine(pane, overlay.LIN_斜線B10[i], grey);
        }
        for (int i = 1; i <= 2; ++i) PaintBarrier(pane, overlay.SHP_関門10[i], grey);
        // Back to transparent so later drawing on the work pane is not cross-hatched.
        pane.SetFillStyle(FillStyle::Transparent);
        composed = work.image().copy();
    });
}

bool PrintChartHeader(Surface& page) {
    // Trapped, so a header failure gives false instead of throwing.
    return RunTrapped([&] { PrintPageHeader(page); });
}
