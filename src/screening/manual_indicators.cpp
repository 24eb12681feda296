/*
 * Computes per-issue indicators for the manual analysis from a price series: stepped-back dates,
 * the high and low of a period, whether the last close is near them, a volume surge, a
 * moving-average cross and the rise and fall rates. Every scan reads Points below Count and takes
 * the last point as the latest bar. CheckNearHighLow chains StepDateBack, FindBarByDate and
 * FindPeriodHighLow to turn two offsets into a bar range. AnalysisRowEdits turns a finished
 * analysis result into a fixed list of IssueEdit entries.
 */
#include "screening/manual_indicators.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/dates.h"
#include "foundation/error_texts.h"
#include "foundation/issue_list.h"
#include "platform/number_format.h"

namespace {

// A trading day: the scans skip bars without a close or a volume.
bool Traded(const SeriesPoint& point) {
    return point.Volume > 0 && point.Close > 0;
}

}  // namespace

// Steps back by days ('d') or calendar months ('m'); any other unit throws. A month step keeps the
// day when the target month has it, otherwise takes that month's last day: 31 March back one month
// gives the last day of February.
int32_t StepDateBack(int32_t date, int32_t count, char unit) {
    const std::chrono::year_month_day ymd = RealDayOf(date);
    if (unit == 'd') return DateNumOf(std::chrono::sys_days{ymd} - std::chrono::days{count});
    if (unit != 'm') throw std::invalid_argument(kErrInvalidPropertyValue);
    const std::chrono::year_month month =
        std::chrono::year_month{ymd.year(), ymd.month()} - std::chrono::months{count};
    const std::chrono::year_month_day_last last{month.year(),
                                                std::chrono::month_day_last{month.month()}};
    return DateNumOf({month.year(), month.month(), std::min(ymd.day(), last.day())});
}

// Bars run from from up to, but not including, to. A from past the series gives false; a negative
// from starts at the first bar. Bars without a trade and lows of zero are ignored.
bool FindPeriodHighLow(const SeriesRecord& series, int32_t from, int32_t to, double& high,
                       double& low) {
    high = 0;
    // Above any price: the first traded low replaces it.
    low = std::nextafter(std::ldexp(1.0, 64), std::numeric_limits<double>::infinity());
    const int32_t count = series.Count;
    if (from >= count) return false;
    if (from < 0) from = 0;
    if (to >= count) to = count - 1;
    for (int32_t i = from; i < to; ++i) {
        const SeriesPoint& point = series.Points[i];
        if (!Traded(point)) continue;
        high = std::max(high, point.High);
        if (point.Low > 0 && point.Low < low) low = point.Low;
    }
    return low > 0;
}

NearHighLow CheckNearHighLow(const SeriesRecord& series, int32_t back1, char unit1, int32_t back2,
                             char unit2, double tolerance) {
    NearHighLow near;
    if (series.Count <= 0) return near;
    const SeriesPoint& last = series.Points[series.Count - 1];
    const int32_t lastDate = DateToNum(last.DateText);
    // The earlier offset gives the start bar, the later one the end bar of the period.
    const int32_t startBar = FindBarByDate(series, StepDateBack(lastDate, back1, unit1));
    const int32_t endBar = FindBarByDate(series, StepDateBack(lastDate, back2, unit2));
    double high = 0;
    double low = 0;
    if (!FindPeriodHighLow(series, startBar, endBar, high, low)) return near;
    const double range = high - low;
    if (range <= 0) return near;
    // Nearness is a fraction of the period's range. With a high of 120, a low of 100 and a close
    // of 118, tolerance 0.1 gives NearHigh (2/20 = 0.1) but not NearLow (18/20).
    near.NearHigh = std::abs(high - last.Close) / range <= tolerance;
    near.NearLow = std::abs(last.Close - low) / range <= tolerance;
    return near;
}

double AverageVolume(const SeriesRecord& series, int32_t offset, int32_t n) {
    // The mean of n bars ending offset bars before the last. With Count 10, offset 1 and n 5, it
    // covers bars 4 to 8. It returns -1 when there are too few bars or n is not positive.
    const int32_t first = series.Count - offset - n;
    if (first < 0 || n <= 0) return -1;
    double sum = 0;
    for (int32_t i = first; i < first + n; ++i) sum += series.Points[i].Volume;
    return sum / n;
}

bool CheckVolumeSurge(const SeriesRecord& series) {
    if (series.Count <= 0) return false;
    const double volume = series.Points[series.Count - 1].Volume;
    const double mean = AverageVolume(series, 1, 5);
    // The mean leaves out the last bar itself. A volume of 5000 against a mean of 1000 is a ratio
    // of 5, which counts as a surge.
    return volume > 0 && mean > 0 && volume / mean >= 5;
}

void CheckMaCross(const SeriesRecord& series, ATecRecord& record) {
    record.MAxG = 0;
    record.MAxD = 0;
    if (series.Count < 2) return;
    const SeriesPoint& now = series.Points[series.Count - 1];
    const SeriesPoint& before = series.Points[series.Count - 2];
    // A missing average is -1, below every real one: compared, it would make up a cross.
    if (now.Ma1 < 0 || now.Ma2 < 0 || before.Ma1 < 0 || before.Ma2 < 0) return;
    // -1 marks the cross that happened between the last two bars. Equal averages now count as
    // crossed only when they were strictly apart before.
    if (now.Ma1 >= now.Ma2 && before.Ma1 < before.Ma2) {
        record.MAxG = -1;
    } else if (now.Ma1 <= now.Ma2 && before.Ma1 > before.Ma2) {
        record.MAxD = -1;
    }
}

RiseFallRates CalcRiseFallRates(const SeriesRecord& series, int32_t startDate) {
    RiseFallRates rates;
    if (series.Count <= 0) return rates;
    const SeriesPoint& last = series.Points[series.Count - 1];
    const double close = last.Close;
    if (!Traded(last)) return rates;
    int32_t from = FindBarByDate(series, startDate);
    if (from >= series.Count) return rates;
    if (from < 0) from = 0;
    // High and low start at the last close, so neither rate can come out negative. With a close of
    // 90, a low of 60 and a high of 120, Rise is 50 and Fall is 25.
    double high = close;
    double low = close;
    for (int32_t i = from; i < series.Count; ++i) {
        const SeriesPoint& point = series.Points[i];
        if (!Traded(point)) continue;
        high = std::max(high, point.High);
        if (point.Low > 0) low = std::min(low, point.Low);
    }
    // The stored rate is a whole number from 0 to 999; halves go to the even number.
    auto stored = [](double rate) {
        return static_cast<int32_t>(std::nearbyint(std::clamp(rate, 0.0, 999.0)));
    };
    rates.Rise = stored((close - low) / low * 100);
    rates.Fall = stored((high - close) / high * 100);
    return rates;
}

std::vector<IssueEdit> AnalysisRowEdits(const AnalysisResultRec& result) {
    const ObservationRec& forward = result.ForwardObservation;
    const ObservationRec& reverse = result.ReverseObservation;
    return {
        {15, 0, result.LastRuleText},
        {14, 0, result.LastRuleDate},
        {18, 0, result.LastSignalRule},
        {16, 10, result.LastSignalDate},
        {17, 9, result.LastSignalSide},
        {7, 0, result.LatestDate},
        {10, 0, PlainNumber(result.LatestVolume)},
        {9, 6, PlainNumber(result.LatestClose)},
        {11, 11, std::to_string(result.RiseRate)},
        {12, 12, std::to_string(result.FallRate)},
        {8, 7, result.ChangeText},
        {28, 0, forward.RuleText},
        {29, 0, forward.Mark},
        {27, 0, PlainNumber(forward.Price)},
        {30, 0, forward.DateText},
        {32, 0, reverse.RuleText},
        {33, 0, reverse.Mark},
        {31, 0, PlainNumber(reverse.Price)},
        {34, 0, reverse.DateText},
    };
}
