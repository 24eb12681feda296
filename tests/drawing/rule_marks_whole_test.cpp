// ctest-labels: drawing looks
// A rule mark whose stroke starts at the top or the bottom of the chart is drawn whole and
// readable beside its stroke, on screen and on paper. Each text is found by drawing the chart
// with and without the rule texts and counting the dots that differ in the stroke's band; a
// text cut by the pane's edge or covered by its column has fewer dots than the same text on a
// chart where it has room.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/kagi_fixture.h"
#include "drawing/pane_images.h"
#include "drawing/printed_kagi_chart.h"

namespace {

constexpr int32_t kStrokes = 8;
// A falling stroke from the top and a rising one from the bottom, with long rule texts.
constexpr int32_t kFromTop = 1;
constexpr int32_t kFromBottom = 4;

// Eight strokes between 400 and 600; the first one's ends widen the range of the roomy chart,
// in which the marked strokes start well inside it.
KagiFixture Chart(double firstLow, double firstHigh, bool texts) {
    KagiFixture chart(kStrokes, 500, 1);
    const double ends[kStrokes][2] = {{firstLow, firstHigh},
                                      {600, 480},
                                      {480, 560},
                                      {560, 400},
                                      {400, 520},
                                      {520, 430},
                                      {430, 500},
                                      {500, 470}};
    for (int32_t k = 0; k < kStrokes; ++k) {
        chart.record.Points[k].Open = ends[k][0];
        chart.record.Points[k].Close = ends[k][1];
    }
    chart.Mark(kFromTop, "売", texts ? "ろくろあ売" : "");
    chart.Mark(kFromBottom, "買", texts ? "ろくろゑろあ買" : "");
    chart.SetSignalColours();
    return chart;
}

// A surface that draws the chart and its image, with the device x of a kagi x.
struct Drawn {
    QImage image;
    std::function<double(double)> DeviceX;
};

// Dots that differ between two drawings in the band of a stroke's slot: its column, the
// right half of the gap before it and the left half of the gap after it.
int64_t DifferingInBand(const Drawn& with, const Drawn& without, int32_t slot) {
    const double x1 = KagiSlotLeft(slot);
    const int from = static_cast<int>(with.DeviceX(x1 - 90));
    const int to = static_cast<int>(with.DeviceX(x1 + 150));
    int64_t dots = 0;
    for (int y = 0; y < with.image.height(); ++y)
        for (int x = std::max(from, 0); x <= to && x < with.image.width(); ++x)
            dots += with.image.pixel(x, y) != without.image.pixel(x, y);
    return dots;
}

// The texts of the edge chart have as many dots as those of the roomy chart.
void ExpectMarksWhole(const std::function<Drawn(const KagiFixture&)>& draw, const char* what,
                      const char* review) {
    const Drawn edge = draw(Chart(450, 600, true));
    const Drawn edgeBare = draw(Chart(450, 600, false));
    const Drawn roomy = draw(Chart(250, 750, true));
    const Drawn roomyBare = draw(Chart(250, 750, false));
    for (const int32_t slot : {kFromTop, kFromBottom}) {
        const int64_t whole = DifferingInBand(roomy, roomyBare, slot);
        ASSERT_GT(whole, 100) << what << " slot " << slot;
        EXPECT_GE(DifferingInBand(edge, edgeBare, slot), whole * 0.95)
            << what << ": the rule text of slot " << slot << " is cut or covered";
    }
    EXPECT_TRUE(edge.image.save(ReviewPath(review)));
}

TEST(RuleMarksWhole, OnScreenAtThePanesTopAndBottom) {
    for (const KagiDrawSettings settings :
         {KagiDrawSettings{false, false}, KagiDrawSettings{true, true}}) {
        auto draw = [&](const KagiFixture& chart) {
            KagiFixture copy = chart;
            auto window = std::make_shared<ChartWindowPanes>();
            EXPECT_TRUE(
                DrawKagiChart(window->Panes(), copy.record, kStrokes, settings, copy.Tables()));
            window->price.surface.Release();
            return Drawn{window->price.image,
                         [window](double x) { return window->price.surface.ToDevice(x, 0).x(); }};
        };
        ExpectMarksWhole(draw, settings.FrameRuleText ? "framed" : "plain",
                         settings.FrameRuleText ? "drawing_kagi_marks_framed.png"
                                                : "drawing_kagi_marks_plain.png");
    }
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

// Where the text goes: beside the start as the chart lays it out when it fits there, else
// beyond the stroke's end, else inside the area at the end with more room.
TEST(RuleMarksWhole, PlacedBesideTheStartTheEndOrInside) {
    const double h = 10;
    const PriceRange area{600, 400};
    const std::string text = "ろさ売";  // 2.5 lines
    struct Case {
        double start, end;
        double top;  // of the first line
    } cases[] = {
        {520, 450, 520 + 0.5 * h + 3 * 0.833 * h},  // room above the falling stroke's start
        {590, 450, 450 - 0.5 * h},                  // none: below its end
        {410, 560, 560 + 0.5 * h + 3 * 0.833 * h},  // a rising stroke: above its end
        {596, 402, 600 - 0.1 * h},                  // no room at either end: moved inside
    };
    for (const Case& c : cases) {
        const RuleTextLayout layout = PlaceRuleText(text, c.start, c.end, h, 0.1 * h, area);
        EXPECT_DOUBLE_EQ(layout.Top, c.top) << c.start;
        EXPECT_DOUBLE_EQ(layout.Bottom, layout.Top - 2.5 * h) << c.start;
        EXPECT_DOUBLE_EQ(layout.Lines.back().Top, layout.Top - 1.5 * h) << c.start;
    }
}

}  // namespace
