// ctest-labels: kagi edges
// Prices far past any market's, as a damaged catalog may hold them, walk as any others: the
// line moves by the reversal width of their level. Closes that differ by less than the width,
// as closes near 1.8e19 a few representable steps apart do, move it never: the chart has no
// stroke although its bars could start a line, and the views say so (tests/printing).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/kagi.h"
#include "support/scripted_sink.h"

namespace {

std::vector<SeriesPoint> Bars(const std::vector<double>& closes, double volume = 1000) {
    std::vector<SeriesPoint> bars(closes.size());
    for (size_t n = 0; n < closes.size(); ++n) {
        bars[n].Open = bars[n].Close = bars[n].High = bars[n].Low = closes[n];
        bars[n].Volume = volume;
        bars[n].DateText = DateLabel("2024/01/" + std::to_string(10 + n));
    }
    return bars;
}

std::vector<double> Scaled(const std::vector<double>& moves, double level) {
    std::vector<double> closes;
    for (const double move : moves) closes.push_back(level * move);
    return closes;
}

TEST(KagiHugePrices, TheLineMovesByTheWidthOfItsLevel) {
    const double high = std::nextafter(1.8e19, DBL_MAX);
    const double low = std::nextafter(std::nextafter(high, 0.0), 0.0);
    const struct {
        const char* what;
        int16_t kind;
        std::vector<double> closes;
        size_t strokes;
    } cases[] = {
        {"stock, moves of a few percent", 4, Scaled({1, 1.03, 0.98, 1.05, 0.97}, 1.8e19), 4},
        {"index, a width of 1%", 2, Scaled({1, 1.03, 0.98, 1.05, 0.97}, 1.8e19), 4},
        {"futures, in tenths", 3, Scaled({1, 1.03, 0.98, 1.05, 0.97}, 1.8e19), 4},
        {"largest prices", 4, Scaled({1, 0.5, 0.9, 0.4}, DBL_MAX), 3},
        {"two steps apart", 4, {low, high, low, high, low}, 0},
        {"two steps apart, index", 2, {low, high, low, high, low}, 0},
    };
    for (const auto& c : cases) {
        KagiWalkSettings settings;
        settings.Market.Kind = c.kind;
        settings.Today = "2026/12/10";
        const std::vector<SeriesPoint> bars = Bars(c.closes);
        EXPECT_EQ(WalkKagi(bars, settings).Strokes.size(), c.strokes) << c.what;
        EXPECT_TRUE(HasKagiStart(bars, static_cast<int32_t>(bars.size()))) << c.what;
    }
}

// Only a bar that traded, at a price, starts the line; the bars past the count do not count.
TEST(KagiHugePrices, ABarThatTradedAtAPriceStartsTheLine) {
    const struct {
        std::vector<SeriesPoint> bars;
        int32_t count;
        bool starts;
    } cases[] = {
        {{}, 0, false},
        {Bars({1.8e19, 1.8e19}, 0), 2, false},
        {Bars({0, -5}), 2, false},
        {Bars({0, 1.8e19}), 2, true},
        {Bars({0, 1.8e19}), 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasKagiStart(c.bars, c.count), c.starts) << c.bars.size() << " " << c.count;
}

}  // namespace
