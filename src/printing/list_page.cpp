/*
 * Prints row lists to the current printer. RunListPrint prints the set number of copies, each as a
 * document of its own, splitting the rows into pages of PrintRowsPerPage lines and letting a
 * ListPrinter draw each page head and row through the ListPage interface. PrinterListPage begins
 * its document on the first drawing call and turns NewPage into a pending flag, so a break after
 * the last row emits no blank sheet. Positions are in character columns and lines of 120 by 240
 * twips; the helpers lay out ruled heads and rows, the date and page stamp, and the per-paper
 * offset and right edge.
 */
#include "printing/list_page.h"

#include <QApplication>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "foundation/error_texts.h"
#include "foundation/printer_setup.h"
#include "foundation/state.h"
#include "foundation/text_utils.h"
#include "platform/app_path.h"
#include "platform/message_box.h"
#include "platform/printers.h"
#include "platform/run_time_errors.h"
#include "platform/surface.h"
#include "printing/state.h"

namespace {

// The surface scale divides the page into columns of this width and lines of this height.
constexpr double kTwipsPerCharacter = 120;
constexpr double kTwipsPerLine = 240;
constexpr const char* kListFont = "ＭＳ 明朝";
constexpr double kListFontPoints = 10;
constexpr double kStampLine = 5;
constexpr double kLeftEdge = 9.5;
constexpr double kTitleTop = 7;
constexpr double kFirstRowTop = 9;  // a page's rules run down from its first row
// Text sits this fraction of a line below the top of its rule.
constexpr double kTextDrop = 0.17;

// When the list print state holds a clock, it gives the stamp's time instead of the system clock.
QDateTime Now() {
    const ListPrintState& state = ListPrint();
    return state.Clock ? state.Clock() : QDateTime::currentDateTime();
}

class PrinterListPage final : public ListPage {
  public:
    explicit PrinterListPage(QPrinter& printer) : printer_(printer) {}
    ~PrinterListPage() override { surface_.Release(); }

    void BeginCopy(int32_t) override {
        // Any document still open is ended before the next copy is set up.
        EndDocument();
        if (printer_.outputFormat() == QPrinter::PdfFormat) {
            // Each copy is a document of its own, so each needs a file of its own, and no
            // file of an earlier job is written over.
            printer_.setOutputFileName(QtFileName(NextPdfPrintFile()));
        }
        // The chart pages print on the whole sheet through the same printer; a list's
        // origin is the corner of the printable area.
        printer_.setFullPage(false);
    }

    void Text(double x, double y, const std::string& text) override {
        Surface& surface = Ready();
        surface.SetCurrentX(x);
        surface.SetCurrentY(y);
        surface.Print(text);
    }
    void Line(double x1, double y1, double x2, double y2) override {
        Ready().Line(x1, y1, x2, y2, RgbColor(0, 0, 0));
    }
    void Box(double x1, double y1, double x2, double y2) override {
        Surface& surface = Ready();
        surface.SetFillStyle(FillStyle::Transparent);
        surface.Box(x1, y1, x2, y2, RgbColor(0, 0, 0));
    }
    void NewPage() override {
        // Before the first drawing there is nothing to break; after it the break waits for the
        // next drawing call, so a break after the last row adds no sheet.
        if (begun_) pagePending_ = true;
    }
    // After a failed end or an abort the page is done with its printer, which is renewed.
    void EndDocument() override {
        const bool begun = begun_;
        const bool ended = Close();
        if (begun) EndPrintedDocument(printer_, ended);
    }
    void AbortDocument() override {
        const bool begun = begun_;
        Close();
        if (begun) DiscardPrintedDocument(printer_);
    }
    int PaperSize() const override { return CurrentPaperSize(); }
    int Orientation() const override { return CurrentOrientation(); }

  private:
    bool Close() {
        const bool ended = surface_.End();
        surface_.SetDevice(nullptr);
        begun_ = false;
        pagePending_ = false;
        return ended;
    }
    // The first drawing call begins the document and sets up the surface; a pending break is taken
    // only when more is drawn, and a failed break throws, which RunListPrint turns into an abort.
    Surface& Ready() {
        if (!begun_) {
            surface_.SetDevice(&printer_);
            begun_ = true;
            SetUpSurface();
        } else if (pagePending_) {
            pagePending_ = false;
            if (!surface_.NewPage()) throw std::runtime_error(kErrPrinterNewPage);
        }
        return surface_;
    }
    void SetUpSurface() {
        // Example: a printable area 11906 twips wide gives about 99 columns.
        surface_.SetScale(0, 0, surface_.WidthTwips() / kTwipsPerCharacter,
                          surface_.HeightTwips() / kTwipsPerLine);
        surface_.SetFontFace(QString::fromUtf8(kListFont));
        surface_.SetFontSize(kListFontPoints);
        surface_.SetForeColor(RgbColor(0, 0, 0));
    }

    QPrinter& printer_;
    Surface surface_;
    bool begun_ = false;
    bool pagePending_ = false;
};

void PrintPageHead(ListPage& page, const ListPrinter& printer, int32_t pageIndex,
                   int32_t pageCount) {
    // A page the rows never reach (after an exactly full last page, or with no rows) keeps
    // an empty head, so it emits no sheet.
    if (pageCount < pageIndex + 1) return;
    printer.PageHead(page, pageIndex, pageCount);
}

void PrintCopy(ListPage& page, const ListPrinter& printer, int32_t firstRow, int32_t lastRow) {
    // Rows run firstRow to lastRow inclusive, in 64 bits so a wide range cannot overflow; a
    // reversed range prints nothing.
    const int64_t rows = static_cast<int64_t>(lastRow) - firstRow + 1;
    if (rows <= 0) return;
    // A zero or negative setting is taken as one row per page.
    const int32_t perPage = std::max<int32_t>(1, PrinterSetup().PrintRowsPerPage);
    const auto pageCount = static_cast<int32_t>((rows + perPage - 1) / perPage);
    int32_t pageIndex = 0;
    PrintPageHead(page, printer, pageIndex, pageCount);
    for (int64_t k = 1; k <= rows; ++k) {
        const auto gridRow = static_cast<int32_t>(firstRow + k - 1);
        const auto line = static_cast<int32_t>(k - static_cast<int64_t>(pageIndex) * perPage);
        printer.Row(page, gridRow, line);
        if (k == static_cast<int64_t>(pageIndex + 1) * perPage) {
            page.NewPage();
            ++pageIndex;
            PrintPageHead(page, printer, pageIndex, pageCount);
        }
    }
}

}  // namespace

// Any paper and orientation not listed returns nullopt, which callers take as no known edge.
std::optional<ListMetrics> ListMetricsFor(int paper, int orientation) {
    if (paper == kPaperA4 && orientation == kPortrait) return ListMetrics{0, 87.5};
    if ((paper == kPaperA3 && orientation == kPortrait) ||
        (paper == kPaperA4 && orientation == kLandscape))
        return ListMetrics{16.81, 128.5};
    if (paper == kPaperA3 && orientation == kLandscape) return ListMetrics{16.81, 185};
    return std::nullopt;
}

std::optional<double> StampRightEdge(int paper, int orientation) {
    const std::optional<ListMetrics> metrics = ListMetricsFor(paper, orientation);
    if (!metrics) return std::nullopt;
    return metrics->Width;
}

std::string ListStampText(const QDateTime& time, int32_t pageIndex, int32_t pageCount) {
    // Example: page index 0 of 3 ends in "1 / 3", two spaces after the time.
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm")).toStdString() + "  " +
           std::to_string(static_cast<int64_t>(pageIndex) + 1) + " / " + std::to_string(pageCount);
}

double RightAlignedX(double rule, const std::string& text) {
    // The text's width in characters is taken off the rule, half a unit inside it.
    return rule - CharacterCount(text) * ListCharWidth - 0.5;
}

std::string FitListName(const std::string& name, int32_t limit) {
    const std::string wide = ToWide(name);
    const int32_t count = CharacterCount(wide);
    // Too long is cut to limit characters; shorter is padded with two spaces per missing
    // character, so 3 characters at limit 5 gain 4 spaces.
    if (count > limit) return FirstCharacters(wide, limit);
    return wide + std::string(static_cast<size_t>(2 * (limit - count)), ' ');
}

void PrintRuledListHead(ListPage& page, const std::string& title, const std::vector<double>& rules,
                        const std::vector<PlacedText>& titles, int32_t pageIndex,
                        int32_t pageCount) {
    // A one-line box from the left edge to ListPageWidth, which SetListPageMetrics must have set;
    // the title goes on the stamp line above it.
    page.Box(kLeftEdge, kTitleTop, ListPrint().ListPageWidth, kTitleTop + 1);
    for (double x : rules) page.Line(x, kTitleTop, x, kTitleTop + 1);
    page.Text(10, kStampLine, title);
    for (const PlacedText& text : titles) page.Text(text.X, kTitleTop + kTextDrop, text.Text);
    PrintListPageStamp(page, pageIndex, pageCount);
}

void PrintRuledListRow(ListPage& page, int32_t line, const std::vector<double>& rules,
                       const std::vector<PlacedText>& texts) {
    const double top = line + kTitleTop + 1;
    page.Box(kLeftEdge, top, ListPrint().ListPageWidth, top + 1);
    for (double x : rules) page.Line(x, kFirstRowTop, x, top + 1);
    for (const PlacedText& text : texts) page.Text(text.X, top + kTextDrop, text.Text);
}

QWidget* FindOpenWindow(const char* name) {
    const QString wanted = QString::fromUtf8(name);
    // The first widget with that object name wins; none gives nullptr.
    for (QWidget* window : QApplication::allWidgets()) {
        if (window->objectName() == wanted) return window;
    }
    return nullptr;
}

std::unique_ptr<ListPage> MakePrinterListPage() {
    return std::make_unique<PrinterListPage>(CurrentPrinter());
}

void SetListPageMetrics(const ListPage& page) {
    try {
        ListPrintState& state = ListPrint();
        std::optional<ListMetrics> metrics = ListMetricsFor(page.PaperSize(), page.Orientation());
        // Before any A4 or A3 list both values are 0, which gives no right edge at all:
        // such paper takes A4 portrait's table.
        if (!metrics && state.ListPageWidth == 0) metrics = ListMetricsFor(kPaperA4, kPortrait);
        // Other paper keeps the values of the previous list.
        if (!metrics) return;
        state.ListPageOffsetX = metrics->OffsetX;
        state.ListPageWidth = metrics->Width;
    } catch (const std::exception& e) {
        MsgWarn(ErrorDescription(e));
    }
}

void PrintListPageStamp(ListPage& page, int32_t pageIndex, int32_t pageCount) {
    try {
        const std::string text = ListStampText(Now(), pageIndex, pageCount);
        const std::optional<double> right = StampRightEdge(page.PaperSize(), page.Orientation());
        // Paper with no known edge puts the stamp at x 0; any throw is warned and the page goes on
        // without a stamp.
        const double x = right ? *right - CharacterCount(text) * ListCharWidth : 0;
        page.Text(x, kStampLine, text);
    } catch (const std::exception& e) {
        MsgWarn(ErrorDescription(e));
    }
}

bool RunListPrint(ListPage& page, const ListPrinter& printer, int32_t firstRow, int32_t lastRow,
                  const PrintSettei& settings, std::string& error) {
    try {
        // Each copy reapplies the printer defaults and opens a fresh document; a count of zero or
        // less prints nothing and still returns true.
        for (int32_t copy = 1; copy <= settings.TXT_Count; ++copy) {
            SetPrinterDefaults(settings);
            page.BeginCopy(copy);
            if (printer.SetsPageMetrics) SetListPageMetrics(page);
            PrintCopy(page, printer, firstRow, lastRow);
            page.EndDocument();
        }
        return true;
    } catch (const std::exception& e) {
        // A throw discards the open document only; copies already ended stay printed.
        page.AbortDocument();
        error = ErrorDescription(e);
        return false;
    }
}

bool RunListPrint(const ListPrinter& printer, int32_t firstRow, int32_t lastRow,
                  const PrintSettei& settings, std::string& error) {
    // The page refers to the current printer, and the document it holds open at a failure is
    // discarded before this returns.
    const std::unique_ptr<ListPage> page = MakePrinterListPage();
    return RunListPrint(*page, printer, firstRow, lastRow, settings, error);
}
