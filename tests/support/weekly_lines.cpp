/*
 * For each given issue, stores two level lines and a band on the weekly chart in one transaction
 * on the daily connection. The lines sit at the highest high and the lowest low of the first half
 * of the weekly series, and the band lies 3% either side of the last close. Any failed step
 * returns false at once.
 */
#include "support/weekly_lines.h"

#include "analysis/lines_model.h"
#include "analysis/lines_storage.h"
#include "analysis/series_loading.h"
#include "analysis/state.h"
#include "foundation/database.h"
#include "foundation/state.h"

namespace {

// The index of the highest (sign 1) or lowest (sign -1) value of the first half.
template <typename Value>
int32_t ExtremeOfFirstHalf(const SeriesRecord& weekly, Value value, int sign) {
    int32_t best = 0;
    // Only indexes below Count/2 are looked at: with Count 9 that is 0 to 3. The comparison is
    // strict, so a tie keeps the earlier index.
    for (int32_t i = 1; i < weekly.Count / 2; ++i)
        if (sign * value(weekly.Points[i]) > sign * value(weekly.Points[best])) best = i;
    return best;
}

std::vector<BoundStatement> WeeklyLineStatements(const std::string& id,
                                                 const SeriesRecord& weekly) {
    const int32_t user = Signin().UserRowId;
    const int32_t kind = LineKindCodesOf(kChartWeekly).LineKindCode;
    const int32_t last = weekly.Count - 1;
    const int32_t high = ExtremeOfFirstHalf(
        weekly, [](const SeriesPoint& p) { return p.High; }, 1);
    const int32_t low = ExtremeOfFirstHalf(
        weekly, [](const SeriesPoint& p) { return p.Low; }, -1);
    const double upper = weekly.Points[high].High, lower = weekly.Points[low].Low;
    // For the high and then the low, the row passes the extreme's bar date, its price, its
    // distance in bars to the last bar, and the same price again.
    const ShasenRow line{GetBarDateNum(weekly, high), upper, last - high, upper,
                         GetBarDateNum(weekly, low),  lower, last - low,  lower};
    const double close = weekly.Points[last].Close;
    // Each delete comes before its insert. With a close of 1000, the band is stored as 1030 and
    // 970.
    return {MakeShasenDeleteSql(id, kind, user), MakeShasenInsertSql(id, kind, 0, line, user),
            MakeKanmonDeleteSql(id, kind, user),
            MakeKanmonInsertSql(id, kind, 0, close * 1.03, close * 0.97, user)};
}

}  // namespace

bool DrawWeeklyLines(const std::vector<std::string>& issueIds) {
    const CatalogConnection& daily = Database().DailyConnection;
    if (!BeginTrans(daily)) return false;
    for (const std::string& id : issueIds) {
        if (!PrepareWeeklySeries(id, 1)) return false;
        // Series of fewer than 4 weeks are skipped; with a Count of 3, the first half holds index
        // 0 only.
        if (Series().WeeklySeries.Count < 4) continue;
        for (const BoundStatement& bound : WeeklyLineStatements(id, Series().WeeklySeries)) {
            std::string statement = bound.Text;
            RecordsetPtr none;
            if (!ExecuteSql(daily, statement, none, bound.Parameters)) return false;
        }
    }
    return CommitTrans(daily);
}
