#include "foundation/issue_summary.h"

#include <iterator>

#include "foundation/database.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/issue_list.h"
#include "foundation/sql_builders.h"
#include "foundation/text_utils.h"

namespace {

// A stored summary field against the value a write would give it. A Null counts as equal,
// except where nullDiffers.
bool SummaryDiffers(const FieldValue& stored, const std::string& value, bool nullDiffers) {
    if (IsNull(stored)) return nullDiffers;
    const std::string text = FieldText(stored);
    if (IsNumericText(text) && IsNumericText(value))
        return NumericValue(text) != NumericValue(value);
    return text != value;
}

// 最終日 is stored as the number yyyymmdd; the summary gives it as "yyyy/mm/dd".
std::string StoredDateForm(const std::string& dateText) {
    std::string digits;
    for (char c : dateText)
        if (c != '/') digits.push_back(c);
    return digits;
}

// 最終日, 株価, 前日比 and 出来高 as the issue's attribute row holds them (Null without a row).
bool ReadStoredSummary(const std::string& issueId, std::vector<FieldValue>& record) {
    std::string statement = "SELECT 最終日, 株価, 前日比, 出来高 FROM TBL銘柄属性 WHERE 銘柄ID = ?";
    RecordsetPtr rs;
    if (!ExecuteSql(Database().DailyConnection, statement, rs, {issueId})) return false;
    record.assign(4, FieldValue{});
    if (rs->RecordCount() > 0) record = rs->Row(0);
    return true;
}

}  // namespace

BoundStatement NewestDailyRowsRead(const std::string& issueId, int count) {
    std::string statement = MakeBoundBarsSql(kDailyTable, 0);
    if (count > 0) statement += " LIMIT " + std::to_string(count);
    return {statement, {issueId}};
}

bool ReadNewestDailyRows(const std::string& issueId, int count, NumberRows& rows) {
    BoundStatement read = NewestDailyRowsRead(issueId, count);
    return ExecuteNumberSql(Database().DailyConnection, read.Text, rows, read.Parameters);
}

bool KeepIssueSummary(const std::string& issueId, const IssueSummary& summary,
                      std::vector<IssueEdit>& shown, std::vector<IssueEdit>& queue) {
    // Compared with what is stored, not with the list's snapshot: an earlier save, or another
    // PC, has changed the row under it. With rows, a Null is replaced.
    std::vector<FieldValue> record;
    if (!ReadStoredSummary(issueId, record)) return false;
    const bool rows = !summary.LastDate.empty();
    const struct {
        int field;
        int column;
        const std::string& value;
        std::string compared;
        bool nullDiffers;
    } values[] = {
        {kField最終日, 0, summary.LastDate, StoredDateForm(summary.LastDate), rows},
        {kField株価, 6, summary.Close, summary.Close, rows},
        {kField前日比, 7, summary.Change, summary.Change, true},
        {kField出来高, 0, summary.Volume, summary.Volume, rows},
    };
    shown.clear();
    queue.clear();
    for (size_t i = 0; i < std::size(values); ++i) {
        const auto& v = values[i];
        shown.push_back({v.field, v.column, TrimSpaces(v.value)});
        if (SummaryDiffers(record.at(i), v.compared, v.nullDiffers))
            queue.push_back({v.field, v.column, TrimSpaces(v.value)});
    }
    return queue.empty() || MakeIssueUpdateSql(queue, issueId);
}
