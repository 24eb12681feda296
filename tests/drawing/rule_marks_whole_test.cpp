// ctest-labels: drawing looks
// A rule mark is drawn whole and readable beside its stroke, on screen and on paper: at the
// top or the bottom of the chart, at the pane's left edge, over a stroke that fills the chart
// and above the dates of a printed cell. Each text is found by drawing the chart with and
// without the rule texts and counting the dots that differ in the stroke's band; a text cut
// by the pane's edge or covered by its column has fewer dots than the same text on a chart
// where it has room.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drawing/kagi_fixture.h"
#include "drawing/pane_images.h"
#include "drawing/printed_kagi_chart.h"

namespace {

constexpr int32_t kStrokes = 8;
// A falling stroke from the top and a rising one from the bottom, with long rule texts.
constexpr int32_t kFromTop = 1;
constexpr int32_t kFromBottom = 4;

using StrokeEnds = std::vector<std::pair<double, double>>;

// Strokes with these ends, marked with long rule texts on the falling stroke kFromTop and the
// rising stroke kFromBottom.
KagiFixture Marked(const StrokeEnds& ends, bool texts) {
    KagiFixture chart(static_cast<int32_t>(ends.size()), 500, 1);
    for (size_t k = 0; k < ends.size(); ++k) {
        chart.record.Points[k].Open = ends[k].first;
        chart.record.Points[k].Close = ends[k].second;
    }
    chart.Mark(kFromTop, "売", texts ? "ろくろあ売" : "");
    chart.Mark(kFromBottom, "買", texts ? "ろくろゑろあ買" : "");
    chart.SetSignalColours();
    return chart;
}

// Eight strokes between 400 and 600; the first one's ends widen the range of the roomy chart,
// in which the marked strokes start well inside it.
KagiFixture Chart(double firstLow, double firstHigh, bool texts) {
    return Marked({{firstLow, firstHigh},
                   {600, 480},
                   {480, 560},
                   {560, 400},
                   {400, 520},
                   {520, 430},
                   {430, 500},
                   {500, 470}},
                  texts);
}

// The marked strokes run from one end of the range to the other, so their texts fit beside
// neither end; the first stroke of the roomy chart gives them room.
KagiFixture Spanning(double firstLow, double firstHigh, bool texts) {
    return Marked({{firstLow, firstHigh},
                   {600, 400},
                   {400, 560},
                   {560, 440},
                   {400, 600},
                   {600, 450},
                   {450, 550},
                   {550, 500}},
                  texts);
}

// A surface that draws the chart and its image, with the device x of a kagi x.
struct Drawn {
    QImage image;
    std::function<double(double)> DeviceX;
};

// Dots that differ between two drawings from device x `from` to `to`, over the whole height.
int64_t DifferingInRange(const Drawn& with, const Drawn& without, double from, double to) {
    int64_t dots = 0;
    for (int y = 0; y < with.image.height(); ++y)
        for (int x = std::max(static_cast<int>(from), 0);
             x <= static_cast<int>(to) && x < with.image.width(); ++x)
            dots += with.image.pixel(x, y) != without.image.pixel(x, y);
    return dots;
}

// Dots that differ between two drawings in the band of a stroke's slot: its column, the
// right half of the gap before it and the left half of the gap after it.
int64_t DifferingInBand(const Drawn& with, const Drawn& without, int32_t slot) {
    const double x1 = KagiSlotLeft(slot);
    return DifferingInRange(with, without, with.DeviceX(x1 - 90), with.DeviceX(x1 + 150));
}

using ChartOf = KagiFixture (*)(double firstLow, double firstHigh, bool texts);

// The texts of the edge chart have as many dots as those of the roomy chart.
void ExpectMarksWhole(const std::function<Drawn(const KagiFixture&)>& draw, const char* what,
                      const char* review, ChartOf chart = Chart) {
    const Drawn edge = draw(chart(450, 600, true));
    const Drawn edgeBare = draw(chart(450, 600, false));
    const Drawn roomy = draw(chart(250, 750, true));
    const Drawn roomyBare = draw(chart(250, 750, false));
    for (const int32_t slot : {kFromTop, kFromBottom}) {
        const int64_t whole = DifferingInBand(roomy, roomyBare, slot);
        ASSERT_GT(whole, 100) << what << " slot " << slot;
        EXPECT_GE(DifferingInBand(edge, edgeBare, slot), whole * 0.95)
            << what << ": the rule text of slot " << slot << " is cut or covered";
    }
    EXPECT_TRUE(edge.image.save(ReviewPath(review)));
}

// The chart of the first `shown` strokes drawn on screen, in a price pane of the given size.
std::function<Drawn(const KagiFixture&)> OnScreen(const KagiDrawSettings& settings,
                                                  int32_t shown = kStrokes, int width = 1200,
                                                  int height = 520) {
    return [=](const KagiFixture& chart) {
        KagiFixture copy = chart;
        auto window = std::make_shared<ChartWindowPanes>(width, height);
        EXPECT_TRUE(DrawKagiChart(window->Panes(), copy.record, shown, settings, copy.Tables()));
        window->price.surface.Release();
        return Drawn{window->price.image,
                     [window](double x) { return window->price.surface.ToDevice(x, 0).x(); }};
    };
}

TEST(RuleMarksWhole, OnScreenAtThePanesTopAndBottom) {
    for (const KagiDrawSettings settings :
         {KagiDrawSettings{false, false}, KagiDrawSettings{true, true}}) {
        ExpectMarksWhole(OnScreen(settings), settings.FrameRuleText ? "framed" : "plain",
                         settings.FrameRuleText ? "drawing_kagi_marks_framed.png"
                                                : "drawing_kagi_marks_plain.png");
    }
}

// A text that fits beside neither end of its stroke is written over its column, which must
// not hide it: in a short pane, as the kagi chart of a paired view has it, too.
TEST(RuleMarksWhole, OnScreenOverAStrokeThatFillsTheChart) {
    const struct {
        const char* what;
        int height;
        KagiDrawSettings settings;
        const char* review;
    } panes[] = {{"plain", 520, {false, false}, "drawing_kagi_marks_spanning.png"},
                 {"framed, short", 260, {true, true}, "drawing_kagi_marks_spanning_short.png"}};
    for (const auto& pane : panes)
        ExpectMarksWhole(OnScreen(pane.settings, kStrokes, 1200, pane.height), pane.what,
                         pane.review, Spanning);
}

// In a narrow pane showing many strokes the marks' font is raised to its smallest size, and a
// character is wider than a stroke's slot: the first stroke's text still starts inside the
// pane. It has as many dots as the same text far from the edge.
TEST(RuleMarksWhole, OnScreenTheFirstStrokesTextStartsInsideThePane) {
    constexpr int32_t kShown = 100;
    constexpr int32_t kFar = 60;
    const std::string text = "ろく買";
    auto chart = [&](bool texts) {
        KagiFixture chart(kShown, 500, 3);
        for (int32_t k = 0; k < kShown; ++k) {
            SeriesPoint& stroke = chart.record.Points[k];
            stroke.Open = k % 2 == 0 ? 480 : 520;
            stroke.Close = k % 2 == 0 ? 520 : 480;
        }
        chart.record.Points[0].Close = 600;  // room for both texts in the range
        chart.record.Points[1].Open = 600;
        chart.Mark(0, "買", texts ? text : "");
        chart.Mark(kFar, "買", texts ? text : "");
        chart.SetSignalColours();
        return chart;
    };
    const auto draw = OnScreen({}, kShown, 400, 520);
    const Drawn with = draw(chart(true));
    const Drawn bare = draw(chart(false));
    // A slot is a few dots wide here: the text may reach over the neighbours' slots.
    auto dots = [&](int32_t slot) {
        const double x1 = KagiSlotLeft(slot);
        return DifferingInRange(with, bare, with.DeviceX(x1 - 600), with.DeviceX(x1 + 700));
    };
    const int64_t whole = dots(kFar);
    ASSERT_GT(whole, 20);
    EXPECT_GE(dots(0), whole * 0.95) << "the first stroke's rule text is cut by the pane's edge";
    EXPECT_TRUE(with.image.save(ReviewPath("drawing_kagi_marks_left_edge.png")));
}

// An A4 sheet at 96 dpi: the full page, the lower half under a candlestick chart and a cell
// of the four-chart page.
TEST(RuleMarksWhole, OnPaperAtTheRangesTopAndBottom) {
    const struct {
        const char* what;
        bool half;
        int32_t cell;  // -1: not a cell
        const char* review;
    } forms[] = {{"page", false, -1, "drawing_kagi_marks_page.png"},
                 {"half page", true, -1, "drawing_kagi_marks_half.png"},
                 {"cell", false, 3, "drawing_kagi_marks_cell.png"}};
    for (const auto& form : forms) {
        auto draw = [&](const KagiFixture& chart) {
            KagiFixture copy = chart;
            auto sheet = std::make_shared<ImagePane>(QSize(794, 1123));
            PrintChartOptions options;
            options.HalfPage = form.half;
            const bool printed =
                form.cell < 0
                    ? PrintKagiChart(sheet->surface, copy.record, kStrokes, options, copy.Tables())
                    : PrintKagiChartCell(sheet->surface, copy.record, kStrokes, form.cell, 4,
                                         options, copy.Tables());
            EXPECT_TRUE(printed) << form.what;
            sheet->surface.Release();
            return Drawn{sheet->image,
                         [sheet](double x) { return sheet->surface.ToDevice(x, 0).x(); }};
        };
        ExpectMarksWhole(draw, form.what, form.review);
    }
}

// On a cell of the four-chart page the dates hang right under the range. The longest rule
// texts, on every third stroke of a page on its side, keep clear of the years printed under
// the strokes: the dots of the texts' colours are the same whether every stroke starts a new
// year or none does.
TEST(RuleMarksWhole, OnPaperACellsTextsKeepClearOfItsDates) {
    constexpr int32_t kShown = 10;
    auto textDots = [&](bool yearly) {
        KagiFixture chart(kShown, 500, 3);
        for (int32_t k = 2; k < kShown; k += 3) {
            const bool rising = chart.record.Points[k].Close > chart.record.Points[k].Open;
            const std::string side = rising ? "買" : "売";
            chart.Mark(k, side, "ろさろくろゑろあ" + side);
        }
        chart.SetSignalColours();
        for (int32_t k = 0; k < kShown; ++k)
            chart.record.Points[k].DateText = std::to_string(yearly ? 2001 + k : 2001) + "/01/10";
        ImagePane sheet(QSize(1123, 794));  // A4 on its side
        EXPECT_TRUE(PrintKagiChartCell(sheet.surface, chart.record, kShown, 0, 4,
                                       PrintChartOptions{}, chart.Tables()));
        sheet.surface.Release();
        if (yearly) {
            EXPECT_TRUE(sheet.image.save(ReviewPath("drawing_kagi_marks_cell_dates.png")));
        }
        int64_t dots = 0;
        for (int y = 0; y < sheet.image.height(); ++y)
            for (int x = 0; x < sheet.image.width(); ++x) {
                const QRgb dot = sheet.image.pixel(x, y);
                dots += dot == qRgb(255, 0, 0) || dot == qRgb(0, 0, 255);
            }
        return dots;
    };
    const int64_t clear = textDots(false);
    ASSERT_GT(clear, 1000);
    EXPECT_EQ(textDots(true), clear) << "a year is printed over a rule text";
}

// Where the text goes: beside the start as the chart lays it out when it fits there, else
// beyond the stroke's end, else inside the area at the end with more room.
TEST(RuleMarksWhole, PlacedBesideTheStartTheEndOrInside) {
    const double h = 10;
    const PriceRange area{600, 400};
    const std::string text = "ろさ売";  // 2.5 lines
    struct Case {
        double start, end;
        double top;  // of the first line
        bool inside;
    } cases[] = {
        {520, 450, 520 + 0.5 * h + 3 * 0.833 * h, false},  // room above the falling stroke's start
        {590, 450, 450 - 0.5 * h, false},                  // none: below its end
        {410, 560, 560 + 0.5 * h + 3 * 0.833 * h, false},  // a rising stroke: above its end
        {596, 402, 600 - 0.1 * h, true},                   // no room at either end: moved inside
    };
    for (const Case& c : cases) {
        const RuleTextLayout layout = PlaceRuleText(text, c.start, c.end, h, 0.1 * h, area);
        EXPECT_DOUBLE_EQ(layout.Top, c.top) << c.start;
        EXPECT_EQ(layout.MovedInside, c.inside) << c.start;
        EXPECT_DOUBLE_EQ(layout.Bottom, layout.Top - 2.5 * h) << c.start;
        EXPECT_DOUBLE_EQ(layout.Lines.back().Top, layout.Top - 1.5 * h) << c.start;
    }
}

}  // namespace
