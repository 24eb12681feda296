#include "drawing/kagi_chart.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/state.h"

namespace {

// The frame of a rule text starts this share of a line above its first line.
constexpr double kFrameLead = 0.1;

// The first shown stroke, which opens the price range and the running colour. A window
// scrolled past the last stroke has none: like a range without height, it cannot be scaled.
const SeriesPoint& FirstShownStroke(const SeriesRecord& record, ShownWindow window) {
    if (window.Start >= window.End) throw std::runtime_error(kInvalidValueError);
    return record.Points[static_cast<size_t>(window.Start)];
}

KagiColumnPainter ScreenColumns(Surface& pane, const KagiDrawSettings& settings,
                                const KagiTables& tables, double divisor,
                                const SeriesPoint& first) {
    return {pane, {.ConversionColouring = settings.ConversionColouring}, tables, divisor, first};
}

}  // namespace

namespace {

// A stroke's rule mark: the arrow at the signal price and the rule text written down beside
// the column, one character a line, each "ろ" half a line at half size; framed for a signal
// by a hollow box. Text and lines in `color`. A text that fits beside neither end of its
// stroke has to go over the column: it is written after the column on the surface's
// background, with its arrow, so that the column hides neither.
class RuleMarkDrawing {
  public:
    RuleMarkDrawing(Surface& pane, const RuleHit& mark, double x1, double start, double end,
                    double signalPrice, ColorNumber color, const RuleMarkStyle& style)
        : pane_(pane),
          x1_(x1),
          signalPrice_(signalPrice),
          color_(color),
          style_(style),
          framed_(style.Frame && !mark.Side.empty()) {
        const double h = style.MarkHeight;
        layout_ =
            PlaceRuleText(mark.RuleText, start, end, h, framed_ ? kFrameLead * h : 0, style.Area);
    }

    void BeforeColumn() {
        if (layout_.MovedInside) return;
        Arrow();
        Text(false);
    }

    void AfterColumn() {
        if (!layout_.MovedInside) return;
        Text(true);
        Arrow();
    }

  private:
    void Arrow() {
        const double h = style_.MarkHeight;
        const double s = signalPrice_;
        pane_.Line(x1_, s, x1_ - 200, s, color_);
        pane_.Line(x1_, s, x1_ - 100, s - h / 2, color_);
        pane_.Line(x1_, s, x1_ - 100, s + h / 2, color_);
    }

    void Text(bool backed) {
        const double w = style_.MarkWidth;
        const double h = style_.MarkHeight;
        // Right-aligned to the column's right edge; where a character is wider than the slot,
        // the first stroke's text would start left of the surface, so it is moved right to
        // start there.
        const double widest = framed_ ? 1.075 * w : w;
        const double right = std::max(x1_ + 100, pane_.ScaleLeft() + widest);
        const double top = layout_.Top + (framed_ ? kFrameLead * h : 0);
        if (backed) pane_.FilledBox(right - widest, top, right, layout_.Bottom, pane_.BackColor());
        for (const RuleTextLine& line : layout_.Lines) {
            pane_.SetForeColor(color_);
            pane_.SetCurrentY(line.Top);
            pane_.SetFontSize(line.Half ? style_.Sizes.Half : style_.Sizes.Full);
            pane_.SetCurrentX(right - (line.Half ? w / 2 : w));
            pane_.Print(line.Character);
        }
        if (!framed_) return;
        // Hollow, whatever the last column was filled with.
        pane_.SetFillStyle(FillStyle::Transparent);
        pane_.Box(right - widest, top, right, layout_.Bottom, color_);
    }

    Surface& pane_;
    double x1_;
    double signalPrice_;
    ColorNumber color_;
    const RuleMarkStyle& style_;
    bool framed_;
    RuleTextLayout layout_;
};

}  // namespace

void PaintMarkedColumn(Surface& pane, KagiColumnPainter& painter, const KagiTables& tables,
                       int32_t slot, const SeriesPoint& stroke, double divisor,
                       const RuleMarkStyle& style) {
    const RuleHit* mark = RuleMarkOf(stroke, tables);
    if (!mark) {
        painter.Paint(slot, stroke);
        return;
    }
    RuleMarkDrawing drawing(pane, *mark, KagiSlotLeft(slot), stroke.Open / divisor,
                            stroke.Close / divisor, mark->SignalPrice / divisor,
                            painter.Direction(stroke).Color, style);
    drawing.BeforeColumn();
    painter.Paint(slot, stroke);
    drawing.AfterColumn();
}

// The code points of a UTF-8 text, one string each.
static std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

RuleTextLayout LayOutRuleText(const std::string& ruleText, double strokeStart, double strokeEnd,
                              double markHeight) {
    const double h = markHeight;
    const std::vector<std::string> characters = Characters(ruleText);
    RuleTextLayout layout;
    // Above the top where a falling stroke starts, below the bottom where a rising one does.
    layout.Top = strokeStart > strokeEnd ? strokeStart + h * 0.5 + characters.size() * 0.833 * h
                                         : strokeStart - h * 0.5;
    double y = layout.Top;
    for (const std::string& character : characters) {
        const bool half = character == "ろ";
        layout.Lines.push_back({character, y, half});
        y -= half ? h / 2 : h;
    }
    layout.Bottom = y;
    return layout;
}

namespace {

bool FitsIn(const RuleTextLayout& layout, double lead, PriceRange area) {
    return layout.Top + lead <= area.Top && layout.Bottom >= area.Bottom;
}

// Room left in the area above and below the text; negative where it is cut.
double LeastRoom(const RuleTextLayout& layout, double lead, PriceRange area) {
    return std::min(area.Top - (layout.Top + lead), layout.Bottom - area.Bottom);
}

RuleTextLayout Shifted(RuleTextLayout layout, double by) {
    layout.Top += by;
    layout.Bottom += by;
    for (RuleTextLine& line : layout.Lines) line.Top += by;
    return layout;
}

// The text moved inside the area; one taller than the area keeps its first lines.
RuleTextLayout MovedInside(const RuleTextLayout& layout, double lead, PriceRange area) {
    if (layout.Top + lead > area.Top) return Shifted(layout, area.Top - (layout.Top + lead));
    if (layout.Bottom < area.Bottom) {
        const double up = std::min(area.Bottom - layout.Bottom, area.Top - (layout.Top + lead));
        return Shifted(layout, up);
    }
    return layout;
}

}  // namespace

RuleTextLayout PlaceRuleText(const std::string& ruleText, double strokeStart, double strokeEnd,
                             double markHeight, double lead, PriceRange area) {
    const RuleTextLayout atStart = LayOutRuleText(ruleText, strokeStart, strokeEnd, markHeight);
    if (FitsIn(atStart, lead, area)) return atStart;
    // Laid out as for a stroke the other way round, the text stands beyond the stroke's end.
    const RuleTextLayout atEnd = LayOutRuleText(ruleText, strokeEnd, strokeStart, markHeight);
    if (FitsIn(atEnd, lead, area)) return atEnd;
    const bool endHasMoreRoom = LeastRoom(atEnd, lead, area) > LeastRoom(atStart, lead, area);
    RuleTextLayout inside = MovedInside(endHasMoreRoom ? atEnd : atStart, lead, area);
    inside.MovedInside = true;
    return inside;
}

KagiTables CurrentKagiTables() {
    return {RuleMarks().RuleMarkTable, Series().KagiJoinTable};
}

void WriteKagiUnmovedNote(Surface& surface, double x, double y, double width, double points) {
    surface.SetFontBold(false);
    surface.SetFontItalic(false);
    surface.SetFontUnderline(false);
    surface.SetFontSize(points);
    while (surface.FontSize() > 6 && surface.TextWidth(kKagiUnmovedText) > width)
        surface.SetFontSize(surface.FontSize() - 1);
    surface.SetForeColor(kBlack);
    surface.SetCurrentX(x - surface.TextWidth(kKagiUnmovedText) / 2);
    // Half a line above the middle, whichever way the scale runs.
    surface.SetCurrentY(
        y - std::copysign(surface.TextHeight(kKagiUnmovedText) / 2, surface.ScaleHeight()));
    surface.Print(kKagiUnmovedText);
}

bool DrawKagiUnmovedNote(Surface& pane) {
    return RunScreenDrawing([&] {
        const double width = pane.WidthTwips();
        const double height = pane.HeightTwips();
        pane.SetScale(0, 0, width, height);
        WriteKagiUnmovedNote(pane, width / 2, height / 2, width * 0.95, 10);
    });
}

bool DrawKagiChart(const ChartPanes& panes, SeriesRecord& record, int32_t displayCount,
                   const KagiDrawSettings& settings, const KagiTables& tables) {
    return RunScreenDrawing([&] {
        const ClearedPanes cleared = ClearChartPanes(panes);
        Surface& price = cleared.Price;
        Surface& labels = cleared.Labels;
        Surface& dates = cleared.Dates;
        if (record.Count < 1) return;
        const auto& strokes = record.Points;

        const ShownWindow window = ClampShownWindow(record, displayCount, kFullChartSlack);

        const MarkFontSizes sizes =
            KagiMarkFontSizes(price.WidthTwips(), price.HeightTwips(), displayCount);
        price.SetFontSize(sizes.Full);

        // No floor and no minimum span: the strokes' own extremes.
        const SeriesPoint& first = FirstShownStroke(record, window);
        double top = first.Open;
        double bottom = top;
        for (int32_t i = window.Start; i < window.End; ++i) {
            if (strokes[i].Close > top) top = strokes[i].Close;
            if (strokes[i].Close < bottom) bottom = strokes[i].Close;
        }
        double divisor = ThousandDivisor(top, "0.00");
        record.PriceDivisor = divisor;
        top /= divisor;
        bottom /= divisor;

        const double width = KagiWidth(displayCount);
        const double dateHeight = dates.HeightTwips();
        price.SetScale(0, top, width, bottom);
        labels.SetScale(0, top, width, bottom);
        dates.SetScale(0, dateHeight, width, 0);

        const double margin = (top - bottom) * 0.09;
        top += margin;
        bottom -= margin;
        // The margin may push the top into seven digits; prices already in thousands stay.
        if (divisor == 1 && ThousandDivisor(top, "0.00") == 1000) {
            divisor = 1000;
            record.PriceDivisor = divisor;
            top /= divisor;
            bottom /= divisor;
        }
        for (Surface* pane : {&price, &labels}) {
            pane->SetScaleTop(top);
            pane->SetScaleHeight(bottom - top);
        }

        DrawGridAndLabels(price, labels, top, bottom, width, divisor);

        const RuleMarkStyle markStyle{sizes,
                                      price.TextWidth("ろ"),
                                      price.TextHeight("ろ"),
                                      settings.FrameRuleText,
                                      {top, bottom}};
        const double digitWidth = dates.TextWidth("0");
        DateAxis axis(dates, width, true, false);
        KagiColumnPainter painter = ScreenColumns(price, settings, tables, divisor, first);

        for (int32_t i = window.Start; i < window.End; ++i) {
            const SeriesPoint& stroke = strokes[i];
            const int32_t slot = i - window.Start;
            const double x1 = KagiSlotLeft(slot);
            if (stroke.SplitFlag > 0) {
                DrawSplitLine(price, x1 + 50, top, bottom);
                DrawSplitText(price, x1 + 50, top, stroke.SplitRatio, labels.FontSize(),
                              digitWidth);
            }
            PaintMarkedColumn(price, painter, tables, slot, stroke, divisor, markStyle);
            axis.Step(x1, stroke.DateText);
        }
    });
}

bool DrawKagiCell(Surface& cell, SeriesRecord& record, int32_t displayCount,
                  const KagiDrawSettings& settings, const KagiTables& tables) {
    return RunScreenDrawing([&] {
        cell.Clear();
        if (record.Count < 1) return;
        const auto& strokes = record.Points;

        const ShownWindow window = ClampShownWindow(record, displayCount, 0);

        // At least 10 price units high, so a flat series is not stretched over the cell.
        const SeriesPoint& first = FirstShownStroke(record, window);
        double bottom = first.Open;
        double top = bottom + 10;
        for (int32_t i = window.Start; i < window.End; ++i) {
            if (strokes[i].Close > top) top = strokes[i].Close;
            if (strokes[i].Close < bottom) bottom = strokes[i].Close;
        }
        double lowestEnd = bottom;
        bottom -= (top - bottom) * 0.02;
        const double divisor = ThousandDivisor(top, "0.00");
        record.PriceDivisor = divisor;
        top /= divisor;
        bottom /= divisor;
        lowestEnd /= divisor;

        cell.SetScale(0, top, KagiWidth(displayCount), bottom);
        KagiColumnPainter painter = ScreenColumns(cell, settings, tables, divisor, first);
        for (int32_t i = window.Start; i < window.End; ++i) {
            const int32_t slot = i - window.Start;
            if (strokes[i].SplitFlag > 0)
                DrawSplitLine(cell, KagiSlotLeft(slot) + 50, top, lowestEnd);
            painter.Paint(slot, strokes[i]);
        }
    });
}
