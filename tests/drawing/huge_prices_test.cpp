// ctest-labels: drawing edges
// Prices far past any market's, as a damaged catalog may hold them: every chart ends, on
// screen and on paper, and shows its candles and strokes; the grid may be left out.
// Each drawing runs on a worker thread under a watchdog, so that a drawing which never ends
// fails the run instead of hanging it.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "drawing/candle_chart.h"
#include "drawing/print_fixture.h"
#include "drawing/printed_candle_chart.h"
#include "drawing/printed_kagi_chart.h"
#include "support/scripted_sink.h"

namespace {

// Far beyond the longest drawing here; no speed is measured, only that the drawing ends.
constexpr auto kWatchdog = std::chrono::seconds(120);

template <class Body>
auto Ends(const std::string& what, Body body) {
    auto done = std::async(std::launch::async, std::move(body));
    if (done.wait_for(kWatchdog) != std::future_status::ready) {
        ADD_FAILURE() << what << " never ends";
        std::fflush(stdout);
        std::_Exit(1);  // the stuck thread cannot be stopped; leaving it would hang the run
    }
    return done.get();
}

// How the prices of a case lie.
enum class Spread {
    Narrow,  // within one representable step of the price: a grid step no longer moves it
    Wide,    // a walk of a few percent whose highest high is the price
};

struct HugeCase {
    const char* name;
    double price;
    Spread spread;
};

// Two doubles two representable steps apart, the upper one as close to `price` as the top
// allows.
struct Levels {
    double Low, High;
};
Levels LevelsAround(double price) {
    const double high = price == DBL_MAX ? price : std::nextafter(price, DBL_MAX);
    return {std::nextafter(std::nextafter(high, 0.0), 0.0), high};
}

double Scaled(double value, double factor) {
    return std::min(value * factor, DBL_MAX);
}

// Bars for the candlestick charts, rising and falling in turn.
SeriesRecord Bars(const HugeCase& c, int32_t kind) {
    SeriesRecord record = DailyBars(60, 1000, 7);
    record.ChartKind = kind;
    double highest = 0;
    for (const SeriesPoint& bar : record.Points) highest = std::max(highest, bar.High);
    const Levels levels = LevelsAround(c.price);
    for (int32_t i = 0; i < record.Count; ++i) {
        SeriesPoint& bar = record.Points[i];
        bar.Volume = 1000 + 10 * i;
        if (c.spread == Spread::Wide) {
            const double factor = c.price / highest;
            for (double* value : {&bar.Open, &bar.Close, &bar.High, &bar.Low})
                *value = Scaled(*value, factor);
            continue;
        }
        const bool rising = i % 2 == 0;
        bar.Open = rising ? levels.Low : levels.High;
        bar.Close = rising ? levels.High : levels.Low;
        bar.High = levels.High;
        bar.Low = levels.Low;
    }
    return record;
}

// Strokes for the kagi charts, rising and falling in turn.
KagiFixture Strokes(const HugeCase& c) {
    KagiFixture chart(40, 1000, 3);
    double highest = 0;
    for (const SeriesPoint& stroke : chart.record.Points)
        highest = std::max({highest, stroke.Open, stroke.Close});
    const Levels levels = LevelsAround(c.price);
    for (int32_t i = 0; i < chart.record.Count; ++i) {
        SeriesPoint& stroke = chart.record.Points[i];
        if (c.spread == Spread::Wide) {
            stroke.Open = Scaled(stroke.Open, c.price / highest);
            stroke.Close = Scaled(stroke.Close, c.price / highest);
            continue;
        }
        const bool rising = i % 2 == 0;
        stroke.Open = rising ? levels.Low : levels.High;
        stroke.Close = rising ? levels.High : levels.Low;
    }
    chart.SetSignalColours();
    return chart;
}

// Dots of the rising and of the falling colour in a drawn image.
struct Colours {
    int64_t Red = 0;
    int64_t Blue = 0;
};
Colours RedAndBlue(const QImage& image) {
    Colours colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            colours.Red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            colours.Blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
        }
    return colours;
}

void ExpectColumnsOfBothColours(const QImage& image, const std::string& what) {
    const Colours colours = RedAndBlue(image);
    EXPECT_GT(colours.Red, 200) << what;
    EXPECT_GT(colours.Blue, 200) << what;
}

class HugePrices : public ::testing::TestWithParam<HugeCase> {
  protected:
    ScriptedSink sink;
};

TEST_P(HugePrices, ChartsOnScreenEndAndShowTheirColumns) {
    const HugeCase& c = GetParam();
    for (const int32_t kind : {kChartDaily, kChartWeekly}) {
        const std::string what = std::string(c.name) + "_kind" + std::to_string(kind);
        SeriesRecord record = Bars(c, kind);
        ChartWindowPanes window;
        EXPECT_TRUE(Ends(what, [&] { return DrawCandleChart(window.Panes(), record, 60); }))
            << what;
        window.price.surface.Release();
        ExpectColumnsOfBothColours(window.price.image, what);
        EXPECT_EQ(record.PriceDivisor, 1000) << what;
        EXPECT_TRUE(window.Compose().save(ReviewPath(("drawing_huge_" + what + ".png").c_str())));
    }
    KagiFixture chart = Strokes(c);
    ChartWindowPanes window;
    const std::string what = std::string(c.name) + "_kagi";
    EXPECT_TRUE(Ends(what, [&] {
        return DrawKagiChart(window.Panes(), chart.record, 40, {}, chart.Tables());
    })) << what;
    window.price.surface.Release();
    ExpectColumnsOfBothColours(window.price.image, what);
    EXPECT_TRUE(window.Compose().save(ReviewPath(("drawing_huge_" + what + ".png").c_str())));
    EXPECT_TRUE(sink.Shown().empty());
}

TEST_P(HugePrices, ChartsOnPaperEndAndShowTheirColumns) {
    const HugeCase& c = GetParam();
    SeriesRecord daily = Bars(c, kChartDaily);
    KagiFixture chart = Strokes(c);
    PrintedDocument document;
    // The document is ended on the thread that printed it, whose fonts its end writes out.
    const bool printed = Ends(c.name, [&] {
        document.Header("9999100 巨大価格 [日足]");
        const bool candles = PrintCandleChart(document.Page(), daily, 60, PrintChartOptions{});
        const bool turned = document.Page().NewPage();
        document.Header("9999100 巨大価格 [鈎足]");
        const bool kagi =
            PrintKagiChart(document.Page(), chart.record, 40, PrintChartOptions{}, chart.Tables());
        document.Page().Release();
        return candles && turned && kagi;
    });
    EXPECT_TRUE(printed);
    const RenderedPages rendered = document.Finish(("print_huge_" + std::string(c.name)).c_str());
    ASSERT_EQ(rendered.Pages.size(), 2u);
    ExpectColumnsOfBothColours(rendered.Pages[0], std::string(c.name) + " candles");
    ExpectColumnsOfBothColours(rendered.Pages[1], std::string(c.name) + " kagi");
}

// The grid of an ordinary range, and none where a step no longer moves the prices.
TEST(GridLines, StepUpFromTheFirstLineOrLeaveTheGridOut) {
    const double narrowTop = std::nextafter(1.8e16, DBL_MAX);
    const struct {
        double top, bottom;
        std::vector<double> lines;
    } cases[] = {
        {1050, 950, {960, 980, 1000, 1020, 1040}},
        {130, -237, {0, 50, 100}},  // raised to 0
        {narrowTop, std::nextafter(1.8e16, 0.0), {}},
        {DBL_MAX, std::nextafter(std::nextafter(DBL_MAX, 0.0), 0.0), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(GridLines(c.top, c.bottom, true), c.lines) << c.top;
}

// An infinite price that the range takes leaves no scale to draw on: the drawing ends
// through its failure path, a warning on screen and false on paper. A price that is not a
// number is passed over by the range, and so is a falling infinity by the candles' tops.
TEST(NonFinitePrices, DrawingsEnd) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double price;
        bool candlesDrawn, kagiDrawn;
    } cases[] = {{kInfinity, false, false}, {-kInfinity, true, false}, {std::nan(""), true, true}};
    ScriptedSink sink;
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.price);
        SeriesRecord daily = DailyBars(60, 1000, 7);
        daily.Points[30].High = c.price;
        daily.Points[30].Close = c.price;
        KagiFixture chart(40, 1000, 3);
        chart.record.Points[20].Close = c.price;
        if (!c.candlesDrawn) sink.Expect(MsgKind::Warn, kInvalidValueError);
        if (!c.kagiDrawn) sink.Expect(MsgKind::Warn, kInvalidValueError);
        ChartWindowPanes window;
        PrintedDocument document;
        const auto drawn = Ends(what, [&] {
            std::array<bool, 4> done{
                DrawCandleChart(window.Panes(), daily, 60),
                DrawKagiChart(window.Panes(), chart.record, 40, {}, chart.Tables()),
                PrintCandleChart(document.Page(), daily, 60, PrintChartOptions{}),
                PrintKagiChart(document.Page(), chart.record, 40, PrintChartOptions{},
                               chart.Tables())};
            document.Page().Release();
            return done;
        });
        EXPECT_EQ(drawn, (std::array{c.candlesDrawn, c.kagiDrawn, c.candlesDrawn, c.kagiDrawn}))
            << what;
    }
    EXPECT_TRUE(sink.AllShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, HugePrices,
                         ::testing::Values(HugeCase{"Narrow18e18", 1.8e19, Spread::Narrow},
                                           HugeCase{"Narrow1e300", 1e300, Spread::Narrow},
                                           HugeCase{"NarrowLargest", DBL_MAX, Spread::Narrow},
                                           HugeCase{"Wide1e300", 1e300, Spread::Wide},
                                           HugeCase{"WideLargest", DBL_MAX, Spread::Wide}),
                         [](const ::testing::TestParamInfo<HugeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
