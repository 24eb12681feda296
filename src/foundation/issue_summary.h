#pragma once
// The summary of an issue's daily rows that its attribute row carries: 最終日, 株価, 前日比 and
// 出来高. Every writer works it out from the rows as stored, read inside the transaction that
// writes it, once the issue's attribute row is held by that transaction (written, or held with
// HoldIssueRow): another PC's save of the rows, which holds that row first too, then comes wholly
// before the reading or wholly after the write, and the summary never lags behind the rows.
#include <string>
#include <vector>

#include "foundation/number_rows.h"
#include "foundation/recordset.h"
#include "foundation/state.h"

struct IssueSummary {
    std::string LastDate;  // "yyyy/mm/dd", "" without rows
    std::string Close;     // plain digits, "0" without rows
    std::string Change;    // close minus the day before's, "－" without one
    std::string Volume;    // plain digits, "0" without rows
    bool operator==(const IssueSummary&) const = default;
};

inline constexpr const char* kNoChangeText = "－";

// The read of an issue's daily rows as stored, newest first, the newest count of them (0: every
// row): 日付, 始値, 高値, 安値, 終値, 出来高, read as numbers.
BoundStatement NewestDailyRowsRead(const std::string& issueId, int count);
// The same read run on the daily catalog; false when it failed (the user has been told).
bool ReadNewestDailyRows(const std::string& issueId, int count, NumberRows& rows);

// Inside the caller's transaction on the daily catalog, the issue's row held: the summary fields
// that the row holds otherwise than summary are written. A Null counts as the same, but where
// the issue has rows, and never for 前日比. shown gets every field's edit, as the issue list
// shows it; queue the edits of the fields written. False when a statement failed (the user has
// been told) or the row could not be read.
bool KeepIssueSummary(const std::string& issueId, const IssueSummary& summary,
                      std::vector<IssueEdit>& shown, std::vector<IssueEdit>& queue);
