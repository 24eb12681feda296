#include "drawing/printed_kagi_chart.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "analysis/lines_geometry.h"
#include "drawing/print_page.h"

namespace {

// The share of the 2 cm unit beyond each end of the range that the rule texts may take.
constexpr double kMarkRoom = 0.25;

KagiColumnPainter PrintedColumns(Surface& page, const PrintChartOptions& options,
                                 const KagiTables& tables, double divisor, const SeriesPoint& first,
                                 bool dottedJoin) {
    const KagiColumnStyle style{.ConversionColouring = options.ConversionColouring,
                                .OnPaper = true,
                                .Monochrome = options.Monochrome,
                                .DottedJoin = dottedJoin};
    return {page, style, tables, divisor, first};
}

// The strokes' range: from the first shown start price, at least 10 price units high.
PriceRange KagiRange(const std::vector<SeriesPoint>& strokes, ShownWindow window) {
    PriceRange range{strokes.at(window.Start).Open + 10, strokes.at(window.Start).Open};
    for (int32_t i = window.Start; i < window.End; ++i) {
        range.Top = std::max(range.Top, strokes[i].Close);
        range.Bottom = std::min(range.Bottom, strokes[i].Close);
    }
    return range;
}

// The end of the barrier boxes and of the line clipping: the empty slots on the right too.
int32_t SlackEnd(ShownWindow window, int32_t displayCount, int32_t count) {
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(window.Start) + displayCount,
                                                  static_cast<int64_t>(count) + kFullChartSlack));
}

void SetPageScale(Surface& page, const PageScale& scale) {
    page.SetScale(scale.Left, scale.Top, scale.Right, scale.Bottom);
}

// The whole chart on a page or a half page, or in a cell of the four-chart page.
struct FullChartForm {
    std::optional<CellPosition> Cell;  // none: on the page
};

struct FullChartGeometry {
    PageScale Scale;
    double M = 0;
    double Mx = 0;
};

// A chart without strokes is laid out over a range of one price unit.
constexpr PriceRange kUnitRange{1, 0};

// The two black lines of a cell of the four-chart page, at the bottom and on the right.
void PrintKagiCellFrame(Surface& printer, PriceRange range, double width,
                        const FullChartGeometry& frame) {
    const double frameX = width + 1.55 * frame.Mx;
    const double frameY = range.Bottom - 0.25 * frame.M;
    printer.Line(0, frameY, frameX, frameY, kBlack);
    printer.Line(frameX, range.Top + 0.5 * frame.M, frameX, frameY, kBlack);
}

// The note of a chart without strokes in the middle of the unit range the scale was laid
// out for.
void PrintUnmovedNote(Surface& printer, double width, double points) {
    WriteKagiUnmovedNote(printer, width / 2, (kUnitRange.Top + kUnitRange.Bottom) / 2, width,
                         points);
}

void PrintFullKagi(Surface& printer, SeriesRecord& record, int32_t displayCount,
                   const PrintChartOptions& options, const KagiTables& tables,
                   const FullChartForm& form) {
    RequirePoints(record);
    if (record.Count < 1) return;
    const auto& strokes = record.Points;
    const bool inCell = form.Cell.has_value();
    const bool half = !inCell && options.HalfPage;
    const PageTwips sheet{printer.WidthTwips(), printer.HeightTwips()};
    const PageTwips page{sheet.Width, half ? sheet.Height / 2 : sheet.Height};

    const ShownWindow window =
        ShowWindow(record.FirstShownPoint, displayCount, record.Count, kFullChartSlack);
    const int32_t e10 = SlackEnd(window, displayCount, record.Count);
    const double width = KagiWidth(displayCount);
    const MarkFontSizes sizes =
        inCell ? MarkFontSizes{8, 4} : PrintedMarkFontSizes(sheet, displayCount);

    PriceRange range = KagiRange(strokes, window);
    double divisor = ThousandDivisor(range.Top, "0.00");
    record.PriceDivisor = divisor;
    range.Top /= divisor;
    range.Bottom /= divisor;

    const auto geometry = [&] {
        if (inCell) {
            const CellLayout cell =
                KagiChartCellLayout(sheet, *form.Cell, range.Top, range.Bottom, width);
            return FullChartGeometry{cell.Scale, cell.UnitY, cell.UnitX};
        }
        const KagiPageLayout layout = KagiChartLayout(sheet, half, range.Top, range.Bottom, width);
        return FullChartGeometry{layout.Scale, layout.M, layout.Mx};
    };
    SetPageScale(printer, geometry().Scale);

    // The rule texts of the highest and the lowest mark need room on the page.
    const double lineTwips = inCell ? 160 : sizes.Full * 20.0;
    const double measureHeight = inCell ? sheet.Height * 0.34 : page.Height;
    range = WidenForRuleTexts(strokes, window, tables.RuleMarkTable, range, divisor,
                              printer.TextHeight("ろ"), lineTwips, measureHeight);
    if (divisor == 1 && ThousandDivisor(range.Top, "0.00") == 1000) {
        divisor = 1000;
        record.PriceDivisor = divisor;
        range.Top /= divisor;
        range.Bottom /= divisor;
    }
    const FullChartGeometry frame = geometry();
    SetPageScale(printer, frame.Scale);
    const double top = range.Top;
    const double bottom = range.Bottom;
    const bool mono = options.Monochrome;

    if (inCell) PrintKagiCellFrame(printer, {top, bottom}, width, frame);

    PrintBarriers(printer, record.KanmonSlots, top, bottom, divisor, KagiWidth(e10 - window.Start),
                  kBarrierColor, mono);
    const PrintPriceBand band{top * divisor, bottom * divisor, window.Start, e10 - 1};
    PrintShasenLines(printer, ClipShasenLines(record.ShasenSlots, band, kChartKagi), window.Start,
                     kChartKagi, divisor, false, mono);

    const DigitSize digit =
        PrintGridAndLabels(printer, top, bottom, width, width + (inCell ? 1.3 : 0.9) * frame.Mx,
                           divisor, inCell ? 8 : 10, true);

    // The rule texts may reach a little past the range, short of the title, the upper half,
    // the cell above and the dates below; in a cell the dates hang right under the range.
    const PriceRange markArea{top + kMarkRoom * frame.M,
                              inCell ? bottom : bottom - kMarkRoom * frame.M};
    SetRegularFont(printer, sizes.Full);
    const RuleMarkStyle markStyle{sizes, printer.TextWidth("ろ"), printer.TextHeight("ろ"),
                                  options.FrameRuleText, markArea};
    KagiColumnPainter painter =
        PrintedColumns(printer, options, tables, divisor, strokes[window.Start], inCell);
    for (int32_t i = window.Start; i < window.End; ++i) {
        const SeriesPoint& stroke = strokes[i];
        const int32_t slot = i - window.Start;
        const double x1 = KagiSlotLeft(slot);
        if (!inCell && stroke.SplitFlag > 0) {
            DrawSplitLine(printer, x1 + 50, top, bottom, kBlack);
            DrawSplitText(printer, x1 + 50, top, stroke.SplitRatio, 9, digit.Width);
        }
        PaintMarkedColumn(printer, painter, tables, slot, stroke, divisor, markStyle);
    }

    // The dates hang under the range in a cell; on the page they get a scale of their own.
    double base = bottom;
    double tickEnd = bottom - frame.M;
    if (!inCell) {
        const KagiDateLayout layout = KagiDateAxisLayout(sheet, half, width);
        SetPageScale(printer, layout.Scale);
        base = 0;
        tickEnd = layout.TickEnd;
    }
    PrintedDateRows dates(printer, width, base, tickEnd, 0.5, true, inCell ? 8 : 9);
    for (int32_t i = window.Start; i < window.End; ++i)
        dates.Step(KagiSlotLeft(i - window.Start), strokes[i].DateText);
}

// Every printed kagi procedure ends with the fill style transparent, also after an error.
bool RunKagiPrint(Surface& printer, const std::function<void()>& body) {
    const bool done = RunPrintedDrawing(body);
    printer.SetFillStyle(FillStyle::Transparent);
    return done;
}

using CellLayoutOf = CellLayout (*)(PageTwips page, const CellPosition& cell, double top,
                                    double bottom, double width);

// The note of a chart without strokes in a cell laid out by `layout` for the unit range,
// after `frame` has printed what surrounds the cell's chart.
bool PrintUnmovedInCell(Surface& printer, int32_t displayCount, int32_t cellIndex,
                        int32_t cellCount, CellLayoutOf layout,
                        const std::function<void(const CellLayout&, double width)>& frame) {
    return RunKagiPrint(printer, [&] {
        const PageTwips sheet{printer.WidthTwips(), printer.HeightTwips()};
        const double width = KagiWidth(displayCount);
        const CellPosition position = CellGridPosition(cellCount, cellIndex);
        const CellLayout cell = layout(sheet, position, kUnitRange.Top, kUnitRange.Bottom, width);
        SetPageScale(printer, cell.Scale);
        frame(cell, width);
        PrintUnmovedNote(printer, width, 8);
    });
}

}  // namespace

bool PrintKagiChart(Surface& printer, SeriesRecord& record, int32_t displayCount,
                    const PrintChartOptions& options, const KagiTables& tables) {
    return RunKagiPrint(printer, [&] {
        PrintFullKagi(printer, record, displayCount, options, tables, FullChartForm{});
    });
}

bool PrintKagiChartCell(Surface& printer, SeriesRecord& record, int32_t displayCount,
                        int32_t cellIndex, int32_t cellCount, const PrintChartOptions& options,
                        const KagiTables& tables) {
    return RunKagiPrint(printer, [&] {
        const FullChartForm form{CellGridPosition(cellCount, cellIndex)};
        PrintFullKagi(printer, record, displayCount, options, tables, form);
    });
}

bool PrintKagiCell(Surface& printer, SeriesRecord& record, int32_t displayCount,
                   const std::string& title, int32_t cellIndex, int32_t cellsPerPage,
                   const PrintChartOptions& options, const KagiTables& tables) {
    return RunKagiPrint(printer, [&] {
        RequirePoints(record);
        if (record.Count < 1) return;
        const auto& strokes = record.Points;
        const PageTwips sheet{printer.WidthTwips(), printer.HeightTwips()};
        const CellPosition cell = CellGridPosition(cellsPerPage, cellIndex);
        const ShownWindow window =
            ShowWindow(record.FirstShownPoint, displayCount, record.Count, kFullChartSlack);
        const double width = KagiWidth(displayCount);

        PriceRange range = KagiRange(strokes, window);
        const double divisor = ThousandDivisor(range.Top, "0.00");
        record.PriceDivisor = divisor;
        const double top = range.Top / divisor;
        const double bottom = range.Bottom / divisor;

        const CellLayout layout = ChartCellLayout(sheet, cell, top, bottom, width);
        SetPageScale(printer, layout.Scale);
        PrintCellFrameAndTitle(printer, top, bottom, width, layout.UnitY, layout.UnitX, title);

        KagiColumnPainter painter =
            PrintedColumns(printer, options, tables, divisor, strokes[window.Start], false);
        for (int32_t i = window.Start; i < window.End; ++i) {
            const int32_t slot = i - window.Start;
            if (strokes[i].SplitFlag > 0)
                DrawSplitLine(printer, KagiSlotLeft(slot) + 50, top, bottom, kBlack);
            painter.Paint(slot, strokes[i]);
        }
    });
}

bool PrintUnmovedKagiChart(Surface& printer, int32_t displayCount,
                           const PrintChartOptions& options) {
    return RunKagiPrint(printer, [&] {
        const PageTwips sheet{printer.WidthTwips(), printer.HeightTwips()};
        const double width = KagiWidth(displayCount);
        SetPageScale(printer, KagiChartLayout(sheet, options.HalfPage, kUnitRange.Top,
                                              kUnitRange.Bottom, width)
                                  .Scale);
        PrintUnmovedNote(printer, width, 10);
    });
}

bool PrintUnmovedKagiChartCell(Surface& printer, int32_t displayCount, int32_t cellIndex,
                               int32_t cellCount) {
    return PrintUnmovedInCell(
        printer, displayCount, cellIndex, cellCount, KagiChartCellLayout,
        [&](const CellLayout& cell, double width) {
            PrintKagiCellFrame(printer, kUnitRange, width, {cell.Scale, cell.UnitY, cell.UnitX});
        });
}

bool PrintUnmovedKagiCell(Surface& printer, int32_t displayCount, const std::string& title,
                          int32_t cellIndex, int32_t cellsPerPage) {
    return PrintUnmovedInCell(printer, displayCount, cellIndex, cellsPerPage, ChartCellLayout,
                              [&](const CellLayout& cell, double width) {
                                  PrintCellFrameAndTitle(printer, kUnitRange.Top, kUnitRange.Bottom,
                                                         width, cell.UnitY, cell.UnitX, title);
                              });
}
