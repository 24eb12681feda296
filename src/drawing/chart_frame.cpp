/*
 * Works out which points a chart shows, its price and volume scales, its grid and its labels, then
 * paints the frame onto Surface panes. The pure functions feed one another: CandlePriceRange and
 * VolumeTop feed CandleChartScale, and GridStep and FirstGridLine feed GridLines, which
 * DrawGridAndLabels walks. The checking routines throw instead of returning errors, and
 * RunScreenDrawing turns any std::exception thrown inside a drawing body into a warning box and
 * false. DateAxis keeps the last month and year text it saw, so a tick and label appear only where
 * that text changes.
 */
#include "drawing/chart_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "foundation/error_texts.h"
#include "platform/message_box.h"
#include "platform/number_format.h"
#include "platform/run_time_errors.h"

namespace {

// Characters before the decimal point of a formatted number.
size_t IntegerDigits(const std::string& formatted) {
    // "1234.56" gives 4; a text without a point counts whole, and a leading minus sign counts as a
    // character.
    const size_t point = formatted.find('.');
    return point == std::string::npos ? formatted.size() : point;
}

// A range gives a dozen lines at most; far more means steps lost in rounding.
constexpr size_t kMostGridLines = 100;

// NaN gives 0; clamping to ±1e9 before rounding keeps the result inside int32_t.
int32_t ClampedRound(double value) {
    if (std::isnan(value)) return 0;
    return RoundHalfEven<int32_t>(std::clamp(value, -1e9, 1e9));
}

}  // namespace

// Example with displayCount 20, count 100 and slack 10: firstShown 95 gives 115 > 110, so Start 80
// and End 100; firstShown 85 stays, giving 15 points and 5 empty slots; count 5 gives Start 0 and
// End 5.
ShownWindow ShowWindow(int32_t firstShown, int32_t displayCount, int32_t count, int32_t slack) {
    // 64-bit sums: the "latest" marker is the largest 32-bit value.
    int64_t start = firstShown;
    if (start + displayCount > static_cast<int64_t>(count) + slack)
        start = static_cast<int64_t>(count) - displayCount;
    if (start < 0) start = 0;
    // The max keeps End ≥ Start when displayCount is below slack, e.g. display 5, firstShown 104,
    // count 100 gives the empty window 104..104.
    const int64_t end =
        std::max(start, std::min(start + displayCount, static_cast<int64_t>(count)));
    return {static_cast<int32_t>(start), static_cast<int32_t>(end)};
}

PriceRange CandlePriceRange(const std::vector<SeriesPoint>& points, ShownWindow window) {
    PriceRange range;
    // An empty window leaves Top 10 and Bottom 1.
    range.Top = 10.0;
    for (int32_t i = window.Start; i < window.End; ++i)
        if (!(range.Top >= points.at(i).High)) range.Top = points.at(i).High;
    // Example: highest high 50 starts Bottom at 41; lows 38 and 0 give 38, since a zero low is not
    // positive and is skipped.
    range.Bottom = range.Top - 9;
    for (int32_t i = window.Start; i < window.End; ++i) {
        const double low = points.at(i).Low;
        if (low > 0 && low < range.Bottom) range.Bottom = low;
    }
    return range;
}

double VolumeTop(const std::vector<SeriesPoint>& points, ShownWindow window) {
    double top = 10.0;
    for (int32_t i = window.Start; i < window.End; ++i)
        if (!(top >= points.at(i).Volume)) top = points.at(i).Volume;
    return top;
}

double ThousandDivisor(double top, const char* format) {
    return IntegerDigits(FormatNumber(top, format)) >= 7 ? 1000.0 : 1.0;
}

CandleScale CandleChartScale(const std::vector<SeriesPoint>& points, ShownWindow window) {
    const PriceRange range = CandlePriceRange(points, window);
    // Example: range 98..200 gives margin 2.04, so the scale runs from 95.96 to 202.04.
    const double margin = (range.Top - range.Bottom) * 0.02;
    CandleScale scale;
    // Highs of a damaged catalog may lie so near the largest double that the margin passes it.
    scale.Top = std::min(range.Top + margin, std::numeric_limits<double>::max());
    scale.Bottom = range.Bottom - margin;
    scale.VolumeTop = VolumeTop(points, window);
    // The divisor is chosen after the margin is added, so a margin that carries the top to seven
    // integer digits switches to thousands.
    scale.Divisor = ThousandDivisor(scale.Top, "#.00");
    scale.VolumeDivisor = ThousandDivisor(scale.VolumeTop, "#.00");
    scale.Top /= scale.Divisor;
    scale.Bottom /= scale.Divisor;
    scale.VolumeTop /= scale.VolumeDivisor;
    return scale;
}

// Example: top 202, bottom 98 gives r = 20.8; "20.80" has 2 integer digits, so power 10 and q =
// floor(2.58) = 2, giving step 20. r = 0.3 gives "0.30", power 1 and q 0, so step 1: "0.00" always
// yields at least one digit, so the step never falls below 1.
double GridStep(double top, double bottom) {
    const double r = (top - bottom) * 0.2;
    const int k = static_cast<int>(IntegerDigits(FormatNumber(r, "0.00"))) - 1;
    const double power = std::pow(10.0, k);
    const double q = std::floor(r / power + 0.5);
    double factor = 1;
    if (q > 9)
        factor = 10;
    else if (q >= 5)
        factor = 5;
    else if (q >= 2)
        factor = 2;
    return factor * power;
}

// Example: bottom 98, step 20 gives "20.00", so power 100 and y0 = trunc(0.98)·100 = 0; then 0 +
// (floor(98/20)+1)·20 = 100, which the checks keep since 100 > 98 and 80 is not.
double FirstGridLine(double bottom, double step, bool raiseToZero) {
    const int digits = static_cast<int>(IntegerDigits(FormatNumber(step, "0.00")));
    // In doubles: the prices of a damaged catalog may pass every integer type.
    const double power = std::pow(10.0, digits);
    double y0 = std::trunc(std::nearbyint(bottom) / power) * power;
    if (y0 <= bottom) {
        // Counted, not stepped: where a step no longer moves so large a value, stepping
        // would never end.
        y0 += (std::floor((bottom - y0) / step) + 1) * step;
        // The rounded count may be one step off either way.
        if (y0 <= bottom)
            y0 += step;
        else if (y0 - step > bottom)
            y0 -= step;
    }
    if (raiseToZero && y0 < 0) y0 = 0;
    return y0;
}

std::vector<double> GridLines(double top, double bottom, bool raiseToZero) {
    const double step = GridStep(top, bottom);
    const double first = FirstGridLine(bottom, step, raiseToZero);
    std::vector<double> lines;
    // Example continued: 100, 120, … 200 are all below 202, giving 6 lines.
    for (int32_t i = 0;; ++i) {
        const double y = first + i * step;
        if (!(y < top)) return lines;
        // A line that fails to pass the bottom or the previous line, or a 101st line, discards the
        // whole grid.
        const bool moved = lines.empty() ? y > bottom : y > lines.back();
        if (!moved || lines.size() == kMostGridLines) return {};
        lines.push_back(y);
    }
}

MarkFontSizes KagiMarkFontSizes(double paneWidthTwips, double paneHeightTwips, int32_t displayCount,
                                int32_t smallest) {
    // a is the width per kagi stroke times 10; b rescales a by the pane's height-to-width ratio,
    // and the smaller of the two wins.
    const int32_t a = ClampedRound(10.0 * paneWidthTwips / KagiWidth(displayCount));
    const int32_t b = ClampedRound((1.5 * paneHeightTwips / paneWidthTwips) / 0.54961 * a);
    MarkFontSizes sizes;
    sizes.Full = std::clamp(std::min(a, b), smallest, 12);
    // Half rounds to even: Full 7 gives 4 (3.5), Full 5 gives 2 (2.5).
    sizes.Half = RoundHalfEven<int32_t>(sizes.Full * 0.5);
    return sizes;
}

std::string PriceLabel(double value, double divisor) {
    return FormatNumber(value, "###,##0") + UnitText(divisor);
}

std::string SplitText(double ratio) {
    return "分割 " + FormatNumber(ratio, "0.0#");
}

std::string MonthLabel(const std::string& mm) {
    return mm.empty() ? std::string() : FormatNumber(ValNumber(mm), "###,##0");
}

std::string YearLabel(const std::string& yy) {
    return yy.empty() ? std::string() : FormatNumber(ValNumber(yy), "'00");
}

// 1-based, so MidText("2008/03/15", 6, 2) gives "03"; a first of 0 or past the end gives an empty
// text.
std::string MidText(const std::string& text, size_t first, size_t length) {
    if (first < 1 || first > text.size()) return {};
    return text.substr(first - 1, length);
}

void DrawGridAndLabels(Surface& price, Surface& labels, double top, double bottom, double width,
                       double divisor) {
    // Measured once; each label's print position is one text height past its line and must stay
    // below top.
    const double textHeight = labels.TextHeight("0");
    for (const double y : GridLines(top, bottom, true)) {
        price.Line(0, y, width, y, kGridColor);
        labels.Line(0, y, width, y, kGridColor);
        // A label whose top would leave the pane is dropped; neighbours are not tested.
        if (y + textHeight < top) {
            labels.SetCurrentX(0);
            labels.SetCurrentY(y + textHeight);
            labels.Print(PriceLabel(y, divisor));
        }
    }
}

void DrawSplitLine(Surface& pane, double x, double top, double bottom, ColorNumber color) {
    // Solid is restored so later lines on the same pane are not dotted.
    pane.SetDrawStyle(DrawStyle::Dotted);
    pane.Line(x, top, x, bottom, color);
    pane.SetDrawStyle(DrawStyle::Solid);
}

void DrawSplitText(Surface& pane, double x, double top, double ratio, double labelFontSize,
                   double digitWidth) {
    pane.SetFontSize(labelFontSize);
    pane.SetForeColor(kBlack);
    pane.SetCurrentX(x + digitWidth);
    pane.SetCurrentY(top);
    pane.Print(SplitText(ratio));
}

void DrawAverageSegments(Surface& price, int32_t slot, const SeriesPoint& previous,
                         const SeriesPoint& point, double divisor) {
    // Each slot is 100 units wide; averages are divided like the prices so they share the scaled
    // axis, and a -1 average fails the > 0 test.
    const double x0 = 100.0 * slot;
    const double x1 = x0 + 100.0;
    const double from1 = previous.Ma1 / divisor;
    const double to1 = point.Ma1 / divisor;
    if (from1 > 0 && to1 > 0) price.Line(x0, from1, x1, to1, kMa1Color);
    const double from2 = previous.Ma2 / divisor;
    const double to2 = point.Ma2 / divisor;
    if (from2 > 0 && to2 > 0) price.Line(x0, from2, x1, to2, kMa2Color);
}

// Pane height, digit width and text height are read once, so a font change after construction does
// not affect them.
DateAxis::DateAxis(Surface& dates, double width, bool monthTicks, bool yearTicks)
    : dates_(dates),
      width_(width),
      monthTicks_(monthTicks),
      yearTicks_(yearTicks),
      paneHeight_(dates.ScaleTop()),
      digitWidth_(dates.TextWidth("0")),
      textHeight_(dates.TextHeight("0")) {}

void DateAxis::Tick(double x) {
    dates_.Line(x, 0, x, paneHeight_, kDateTickColor);
}

void DateAxis::Step(double slotLeft, const std::string& dateText) {
    // Ticks go at the slot's left edge, while labels start half a digit to its right.
    const double x = slotLeft + digitWidth_ / 2;
    // A label is dropped only at the right edge; neighbouring labels are not compared.
    const bool fits = x + 3 * digitWidth_ < width_;
    if (monthTicks_) {
        const std::string mm = MidText(dateText, 6, 2);
        // lastMonth_ starts empty, so the first point with a month text always gets a tick and
        // label.
        if (mm != lastMonth_) {
            Tick(slotLeft);
            if (fits) {
                dates_.SetCurrentX(x);
                dates_.SetCurrentY(textHeight_);
                dates_.Print(MonthLabel(mm));
            }
            lastMonth_ = mm;
        }
    }
    // The year is tracked even without month ticks; the kagi chart labels years without year
    // ticks.
    const std::string yy = MidText(dateText, 3, 2);
    if (yy != lastYear_) {
        if (yearTicks_) Tick(slotLeft);
        if (fits) {
            dates_.SetCurrentX(x);
            dates_.SetCurrentY(2 * textHeight_);
            dates_.Print(YearLabel(yy));
        }
        lastYear_ = yy;
    }
}

bool RunScreenDrawing(const std::function<void()>& body) {
    // Only std::exception is caught; what was already painted stays on the panes.
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        MsgWarn(ErrorDescription(error));
        return false;
    }
}

void ThrowIndexError() {
    throw std::out_of_range(kErrSubscriptOutOfRange);
}

Surface& RequirePane(Surface* pane) {
    if (!pane) throw std::runtime_error(kMissingObjectError);
    return *pane;
}

void RequirePoints(const SeriesRecord& record) {
    // A negative Count, or more points counted than stored, raises the subscript error before any
    // point is read.
    if (record.Count < 0 || record.Points.size() < static_cast<size_t>(record.Count))
        ThrowIndexError();
}

ClearedPanes ClearChartPanes(const ChartPanes& panes) {
    // All four panes are required before any is cleared, so a missing pane throws with none of
    // them cleared.
    ClearedPanes cleared{RequirePane(panes.Price), RequirePane(panes.Labels),
                         RequirePane(panes.Volume), RequirePane(panes.Dates)};
    for (Surface* pane : {&cleared.Price, &cleared.Labels, &cleared.Volume, &cleared.Dates})
        pane->Clear();
    return cleared;
}

ShownWindow ClampShownWindow(SeriesRecord& record, int32_t displayCount, int32_t slack) {
    RequirePoints(record);
    const ShownWindow window =
        ShowWindow(record.FirstShownPoint, displayCount, record.Count, slack);
    // The clamped start is stored so the next drawing starts from a valid position.
    record.FirstShownPoint = window.Start;
    return window;
}
