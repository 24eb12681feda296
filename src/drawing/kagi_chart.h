#pragma once
// Kagi charts on screen: the full chart in the panes of the kagi chart window and the small
// chart in one cell of the multi-issue kagi view. Both read the strokes of the record, the
// rule marks and the join lines of the chart last built, and write back the clamped
// FirstShownPoint and the PriceDivisor; any error is shown and gives false.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/rule_marks.h"
#include "analysis/series.h"
#include "drawing/chart_frame.h"
#include "drawing/kagi_columns.h"

// The two user settings the kagi drawing reads; the defaults are a new settings record's.
struct KagiDrawSettings {
    bool ConversionColouring = false;  // OPT_転換 (else OPT_陰陽, colour by direction)
    bool FrameRuleText = true;         // OPT_枠 (else OPT_Not枠)
};

// The tables of the kagi chart last built (RuleMarks() and Series()).
KagiTables CurrentKagiTables();

// What a kagi chart shows in place of its strokes when its bars could start the line but
// their closes never moved it by the reversal width, so that it is not taken for a chart that
// failed or has no bars.
inline constexpr const char* kKagiUnmovedText = "値動きが転換幅に届かないため、鈎足を描けません。";
// The note centred at (x, y) of the surface's scale in black, its font of `points` made
// smaller, down to 6 points, where the note would be wider than `width`.
void WriteKagiUnmovedNote(Surface& surface, double x, double y, double width, double points);
// The note in the middle of a cleared pane or cell on screen; an error is shown and gives
// false.
bool DrawKagiUnmovedNote(Surface& pane);

// The rule text written down beside its column: one character a line from the top, each
// "ろ" half a line at half size. Heights are price units; markHeight is that of "ろ".
struct RuleTextLine {
    std::string Character;
    double Top = 0;
    bool Half = false;
};
struct RuleTextLayout {
    double Top = 0;     // the first line's top
    double Bottom = 0;  // the height after the last line
    std::vector<RuleTextLine> Lines;
    bool MovedInside = false;  // it fits beside neither end of its stroke
};
RuleTextLayout LayOutRuleText(const std::string& ruleText, double strokeStart, double strokeEnd,
                              double markHeight);
// The rule text laid out so that it shows whole between the area's top and bottom, `lead`
// (the frame's room) above its first line included. It stays beside the stroke's start where
// it fits there; else it goes beside the stroke's end, on the far side of the column (below a
// falling stroke, above a rising one); a text that fits at neither end is moved inside the
// area at the end with more room.
RuleTextLayout PlaceRuleText(const std::string& ruleText, double strokeStart, double strokeEnd,
                             double markHeight, double lead, PriceRange area);

// How the rule marks of a chart are written: the font sizes, the width and height of "ろ" at
// the full size, the frame for a signal, and the part of the chart the texts stay in.
struct RuleMarkStyle {
    MarkFontSizes Sizes;
    double MarkWidth = 0;
    double MarkHeight = 0;
    bool Frame = false;
    PriceRange Area;
};

// The stroke's column in its slot with its rule mark, if it has one, drawn around it: the
// arrow at the signal price and the rule text written down beside the column, placed to show
// whole in the style's area and, across, inside the surface; framed for a signal. A text
// that fits beside neither end goes over the column, written after it on the background.
void PaintMarkedColumn(Surface& pane, KagiColumnPainter& painter, const KagiTables& tables,
                       int32_t slot, const SeriesPoint& stroke, double divisor,
                       const RuleMarkStyle& style);

// Columns, grid, labels, split marks, join lines, rule marks (arrow and text, optionally
// framed) and the date axis. The volume pane is only cleared.
bool DrawKagiChart(const ChartPanes& panes, SeriesRecord& record, int32_t displayCount,
                   const KagiDrawSettings& settings, const KagiTables& tables);
// Columns, colourings, split lines and joins only, with no empty slots on the right.
bool DrawKagiCell(Surface& cell, SeriesRecord& record, int32_t displayCount,
                  const KagiDrawSettings& settings, const KagiTables& tables);
