#include "maintenance/data_table_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/dates.h"
#include "foundation/error_texts.h"
#include "foundation/sql_builders.h"
#include "foundation/text_utils.h"
#include "platform/number_format.h"

namespace {

constexpr const char* kValueFormat = "##,##0";
constexpr const char* kValueColumns[5] = {"始値", "高値", "安値", "終値", "出来高"};
// An UPDATE or a DELETE hands back the row it changed: none means it found none to change.
constexpr const char* kReturnsRow = " RETURNING 日付";
// An INSERT stores nothing over a row already under its date, and hands back the row it
// stored: none means another PC stored the day meanwhile. A statement refused for the key
// would end the transaction on a server, and say so in the engine's own words.
constexpr const char* kUnlessStored = " ON CONFLICT DO NOTHING";

// Which other prices an edit of a column pulls to the new value N: raised to N where they
// lie below it, lowered to N where they lie above it.
struct PullRule {
    std::vector<int> RaiseToN;
    std::vector<int> LowerToN;
};

PullRule PullRuleOf(int col) {
    switch (col) {
        case kDtColOpen:
            return {{kDtColHigh}, {kDtColLow}};
        case kDtColHigh:
            return {{}, {kDtColOpen, kDtColLow, kDtColClose}};
        case kDtColLow:
            return {{kDtColOpen, kDtColHigh, kDtColClose}, {}};
        case kDtColClose:
            return {{kDtColHigh}, {kDtColLow}};
        default:
            return {};
    }
}

bool IsRealDate(double date) {
    if (!(date >= 10000101 && date <= 99991231) || date != std::trunc(date)) return false;
    return CalendarDayOf(static_cast<int32_t>(date)).ok();
}

// A stored date as the whole number the rows sort by: out-of-range numbers and texts are
// held at the ends of the range instead of being converted.
int32_t SortDate(double date) {
    if (!(date == date)) return std::numeric_limits<int32_t>::max();
    if (date >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (date <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(date);
}

void CheckValueColumn(int col) {
    if (col < kDtColOpen || col > kDtColVolume) throw std::out_of_range(kErrSubscriptOutOfRange);
}

// A date the rows write must be one: a row under no date would be stored under 0.
void RequireRealDate(int32_t date) {
    if (!IsRealDate(date)) throw std::out_of_range(kErrOverflow);
}

bool SameValue(const DailyValue& a, const DailyValue& b) {
    return a.Null == b.Null && (a.Null || a.Stored == b.Stored);
}

// " AND <column> = ?" for each of the columns, or " IS NULL" where the stored value is Null:
// the values the row must still hold for a save to change it.
void RequireStoredValues(const StoredDay& day, const std::vector<int>& columns, std::string& text,
                         std::vector<FieldValue>& parameters) {
    if (!day.Compared) return;
    for (const int v : columns) {
        text += std::string(" AND ") + kValueColumns[v];
        if (day.Values[v].Null) {
            text += " IS NULL";
            continue;
        }
        text += " = ?";
        parameters.emplace_back(day.Values[v].Stored);
    }
}

// A row's date as a save names it: the date itself where the catalog holds exactly that
// real date as a number, else the value and kind the catalog holds.
StoredDateValue DeletionKey(const DailyRow& row) {
    const StoredDateValue& stored = row.StoredDate;
    const bool sameNumber = stored.StorageClass.empty() && !IsNull(stored.Value) &&
                            FieldNumber(stored.Value) == row.Date;
    if (IsRealDate(row.Date) && (!row.Odd || sameNumber)) return {int64_t{row.Date}, {}, {}};
    return stored;
}

// The real date a deletion key names, or 0 for one the catalog holds otherwise.
int32_t RealDateOf(const StoredDateValue& key) {
    const auto* whole = std::get_if<int64_t>(&key.Value);
    return whole && key.StorageClass.empty() && IsRealDate(double(*whole))
               ? static_cast<int32_t>(*whole)
               : 0;
}

}  // namespace

double DailyValue::Shown() const {
    return Null ? 0.0 : RoundDecimalHalfAway(Stored, 0);
}

std::string DailyValue::Text() const {
    if (Null) return "0";
    if (std::isnan(Stored)) return "NaN";
    if (std::isinf(Stored)) return Stored > 0 ? "Infinity" : "-Infinity";
    // A fill formats every value of thousands of rows, so the whole number is grouped here.
    // The general format rounds halves away from zero on the decimal form. An exact half
    // below 1e9 has an exact decimal form, so std::round agrees with it; a fraction near
    // one half, or a value whose decimal form has few decimals, is left to it.
    const double fraction = std::fabs(Stored - std::trunc(Stored));
    if (std::fabs(Stored) >= 1e9 || (fraction != 0.5 && std::fabs(fraction - 0.5) < 1e-6))
        return FormatNumber(Stored, kValueFormat);
    const auto whole = static_cast<int64_t>(std::round(Stored));
    // Written from the last digit back, a comma before each full group of three.
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* at = end;
    uint64_t rest = whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
    for (int written = 0; written == 0 || rest > 0; ++written, rest /= 10) {
        if (written > 0 && written % 3 == 0) *--at = ',';
        *--at = static_cast<char>('0' + rest % 10);
    }
    if (whole < 0) *--at = '-';
    return std::string(at, end);
}

FieldValue DailyValue::Bound() const {
    if (Null) return std::monostate{};
    return Stored;
}

std::string DailyRow::DateText() const {
    const FieldValue& stored = StoredDate.Value;
    if (Odd && !IsNull(stored) && !IsRealDate(Date)) {
        if (const auto* text = std::get_if<std::string>(&stored)) return *text;
        if (const auto* whole = std::get_if<int64_t>(&stored)) return std::to_string(*whole);
        return PlainNumber(FieldNumber(stored));
    }
    // A stored date of eight digits, written without the general formatter: a fill writes
    // one for each of thousands of rows.
    if (Date < 10000101 || Date > 99991231) return FormatDateNumber(Date);
    std::string text = "0000/00/00";
    int32_t rest = Date;
    for (const int at : {9, 8, 6, 5, 3, 2, 1, 0}) {
        text[static_cast<size_t>(at)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    return text;
}

void DailyRowTable::Clear() {
    rows_.clear();
    ClearDeletedDates();
    storedDays_.clear();
    unsure_.reset();
}

bool DailyRowTable::BlankDeletedDate(const std::string& dateText) {
    const auto deleted = std::find(deletedDates_.begin(), deletedDates_.end(), dateText);
    if (deleted == deletedDates_.end()) return false;
    deleted->clear();
    deletedKeys_[static_cast<size_t>(deleted - deletedDates_.begin())] = {};
    return true;
}

bool DailyRowTable::NeedsStoredDates(const NumberRows& rows) {
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (!IsRealDate(rows.Number(r, 0))) return true;
    return false;
}

void DailyRowTable::Fill(const NumberRows& rows, const std::vector<StoredDateValue>& storedDates) {
    Clear();
    rows_.resize(static_cast<size_t>(rows.RecordCount()));
    for (int r = 0; r < rows.RecordCount(); ++r) {
        DailyRow& row = rows_[static_cast<size_t>(r)];
        const double date = rows.Number(r, 0);
        row.Date = SortDate(date);
        for (int v = 0; v < 5; ++v) row.Values[v] = {rows.Number(r, v + 1), rows.IsNull(r, v + 1)};
        const bool realDate = IsRealDate(date);
        row.Odd = !realDate ||
                  std::any_of(row.Values.begin(), row.Values.end(), [](const DailyValue& value) {
                      return !value.Null && !std::isfinite(value.Stored);
                  });
        if (row.Odd) {
            if (static_cast<size_t>(r) < storedDates.size())
                row.StoredDate = storedDates[static_cast<size_t>(r)];
            else if (realDate || date == std::trunc(date))
                row.StoredDate.Value = date;
        }
        if (RealDateOf(DeletionKey(row)) != 0) storedDays_[row.Date] = {row.Values, !row.Odd};
    }
}

std::vector<std::string> DailyRowTable::Cells(int gridRow) const {
    const DailyRow& row = Row(gridRow);
    std::vector<std::string> cells(kDtCols);
    cells[kDtColState] = row.State;
    cells[kDtColDate] = row.DateText();
    for (int col = kDtColOpen; col <= kDtColVolume; ++col) cells[col] = row.Value(col).Text();
    return cells;
}

bool DailyRowTable::ValueRefused(int col, double value) {
    CheckValueColumn(col);
    return col >= kDtColClose ? !(value > 0) : !(value >= 0);
}

bool DailyRowTable::CommitValue(int gridRow, int col, double value) {
    CheckValueColumn(col);
    DailyRow& row = rows_.at(gridRow - 1);
    if (row.Odd) return false;
    if (col != kDtColVolume && row.Value(col).Shown() == value) return false;
    // The pull compares the stored prices: a high of 139.6 shows 140, yet a close of 140
    // must raise it, or the bar saved would have its high below its close.
    const PullRule rule = PullRuleOf(col);
    for (const int other : rule.RaiseToN)
        if (row.Value(other).Compared() < value) row.Value(other) = DailyValue::Written(value);
    for (const int other : rule.LowerToN)
        if (row.Value(other).Compared() > value) row.Value(other) = DailyValue::Written(value);
    row.Value(col) = DailyValue::Written(value);
    if (row.State != kRowAdd) row.State = kRowChange;
    return true;
}

DailyRowTable::DateCheck DailyRowTable::CheckNewDate(int gridRow, int32_t date) const {
    if (Row(gridRow).Odd || Row(gridRow).Date == date) return DateCheck::Same;
    const bool taken = std::any_of(rows_.begin(), rows_.end(),
                                   [date](const DailyRow& row) { return row.Date == date; });
    return taken ? DateCheck::Duplicate : DateCheck::Move;
}

int DailyRowTable::MoveToDate(int gridRow, int32_t date) {
    RequireRealDate(date);
    DailyRow moved = Row(gridRow);
    moved.State = kRowAdd;
    moved.Date = date;
    // A stored row removed from this date is still in the table: the moved row updates it.
    const std::string dateText = moved.DateText();
    if (BlankDeletedDate(dateText)) moved.State = kRowChange;
    DeleteRows(gridRow, gridRow);
    rows_.push_back(std::move(moved));
    SortNewestFirst();
    const auto at = std::find_if(rows_.begin(), rows_.end(),
                                 [date](const DailyRow& row) { return row.Date == date; });
    return static_cast<int>(at - rows_.begin()) + 1;
}

void DailyRowTable::DeleteRows(int first, int last) {
    if (first < 1 || last > Count() || first > last)
        throw std::out_of_range(kErrSubscriptOutOfRange);
    for (int r = first; r <= last; ++r) {
        DailyRow& row = rows_[static_cast<size_t>(r - 1)];
        // A row the unsure save wrote may be stored: it is deleted as a stored row is.
        if (row.State != kRowAdd || UnsureSaveWrote(row.Date)) {
            deletedDates_.push_back(row.DateText());
            deletedKeys_.push_back(DeletionKey(row));
        }
        row.State = kRowRemoving;
    }
    std::erase_if(rows_, [](const DailyRow& row) { return row.State == kRowRemoving; });
    SortNewestFirst();
}

bool DailyRowTable::HasDate(int32_t date) const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [date](const DailyRow& row) { return row.Date == date; });
}

int32_t DailyRowTable::DateAfterNewest(int32_t today) const {
    const auto newest = std::find_if(rows_.begin(), rows_.end(),
                                     [](const DailyRow& row) { return IsRealDate(row.Date); });
    if (newest == rows_.end()) return today;
    return DateNumOf(std::chrono::sys_days(CalendarDayOf(newest->Date)) + std::chrono::days(1));
}

int DailyRowTable::AddRow(int32_t date) {
    RequireRealDate(date);
    DailyRow added;
    added.Date = date;
    added.State = kRowAdd;
    if (BlankDeletedDate(added.DateText())) added.State = kRowChange;
    added.Value(kDtColVolume) = DailyValue::Written(1);
    rows_.push_back(std::move(added));
    SortNewestFirst();
    const auto at = std::find_if(rows_.begin(), rows_.end(),
                                 [date](const DailyRow& row) { return row.Date == date; });
    return static_cast<int>(at - rows_.begin()) + 1;
}

DailyRowTable::Range DailyRowTable::PeriodRows(int32_t start, int32_t end) const {
    Range range;
    for (int r = 1; r <= Count(); ++r) {
        const int32_t date = Row(r).Date;
        if (start != 0 && date < start) break;
        if (end != 0 && date > end) continue;
        if (range.First == 0) range.First = r;
        range.Last = r;
    }
    return range;
}

void DailyRowTable::SortNewestFirst() {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const DailyRow& a, const DailyRow& b) { return a.Date > b.Date; });
}

DailyRowTable::Cell DailyRowTable::FirstCellToFix() const {
    for (int r = 1; r <= Count(); ++r) {
        const DailyRow& row = Row(r);
        if (row.State.empty() || row.Value(kDtColClose).Shown() != 0) continue;
        return {r, row.Value(kDtColVolume).Shown() > 0 ? kDtColClose : kDtColVolume};
    }
    return {};
}

int DailyRowTable::FirstRowToWrite() const {
    if (Count() == 0) return 0;
    if (!deletedDates_.empty()) return 1;
    for (int r = 1; r <= Count(); ++r)
        if (!Row(r).State.empty()) return r;
    return 0;
}

std::vector<DailyWrite> DailyRowTable::SaveStatements(const std::string& issueId,
                                                      int firstRow) const {
    static const std::string insert =
        MakeDailyInsertSql("?,?,?,?,?,?,?") + kUnlessStored + kReturnsRow;
    static const std::string removeBytes =
        MakeDailyDeleteSql("銘柄ID = ? AND typeof(日付) = ? AND hex(日付) = ?") + kReturnsRow;
    std::vector<DailyWrite> writes;
    for (int r = std::max(firstRow, 1); r <= Count(); ++r) {
        const DailyRow& row = Row(r);
        if (row.State.empty()) continue;
        const auto stored = storedDays_.find(row.Date);
        if (stored == storedDays_.end()) {
            DailyWrite write;
            write.MustFindRow = true;
            write.Text = insert;
            write.Parameters = {issueId, int64_t{row.Date}};
            for (const DailyValue& value : row.Values) write.Parameters.push_back(value.Bound());
            writes.push_back(std::move(write));
            continue;
        }
        // Only the values this window changed are written, over the values it read.
        std::vector<int> changed;
        for (int v = 0; v < 5; ++v)
            if (!SameValue(row.Values[v], stored->second.Values[v])) changed.push_back(v);
        if (changed.empty()) continue;
        DailyWrite write;
        write.MustFindRow = true;
        std::string assignments;
        for (const int v : changed) {
            if (!assignments.empty()) assignments += ",";
            assignments += std::string(kValueColumns[v]) + " = ?";
            write.Parameters.push_back(row.Values[v].Bound());
        }
        std::string where = " WHERE (銘柄ID = ? AND 日付 = ?";
        write.Parameters.emplace_back(issueId);
        write.Parameters.emplace_back(int64_t{row.Date});
        RequireStoredValues(stored->second, changed, where, write.Parameters);
        write.Text = MakeDailyUpdateSql(assignments + where + ")" + kReturnsRow);
        writes.push_back(std::move(write));
    }
    // A removed row is deleted by its date as stored, so that a row whose date the grid
    // cannot show never deletes another row; and only while it holds what was read.
    for (size_t i = 0; i < deletedDates_.size(); ++i) {
        const StoredDateValue& key = deletedKeys_[i];
        if (deletedDates_[i].empty() || IsNull(key.Value)) continue;
        DailyWrite write;
        write.MustFindRow = true;
        if (!key.StorageClass.empty()) {
            write.Text = removeBytes;
            write.Parameters = {issueId, key.StorageClass, key.Hex};
            writes.push_back(std::move(write));
            continue;
        }
        std::string condition = "銘柄ID = ? AND 日付 = ?";
        write.Parameters = {issueId, key.Value};
        if (const int32_t date = RealDateOf(key); date != 0) {
            // A row the unsure save may have written, which it turned out not to have.
            const auto stored = storedDays_.find(date);
            if (stored == storedDays_.end()) continue;
            RequireStoredValues(stored->second, {0, 1, 2, 3, 4}, condition, write.Parameters);
        }
        write.Text = MakeDailyDeleteSql(condition + kReturnsRow);
        writes.push_back(std::move(write));
    }
    return writes;
}

bool DailyRowTable::UnsureSaveWrote(int32_t date) const {
    if (!unsure_) return false;
    const auto day = unsure_->Days.find(date);
    return day != unsure_->Days.end() && day->second.has_value();
}

void DailyRowTable::NoteUnsureSave(int firstRow) {
    UnsureSave unsure{{}, deletedDates_.size()};
    // The rows it wrote hold what the grid shows: a value it left alone was the stored one.
    for (int r = std::max(firstRow, 1); r <= Count(); ++r)
        if (!Row(r).State.empty()) unsure.Days[Row(r).Date] = StoredDay{Row(r).Values};
    for (size_t i = 0; i < deletedDates_.size(); ++i) {
        const int32_t date = RealDateOf(deletedKeys_[i]);
        if (!deletedDates_[i].empty() && storedDays_.contains(date)) unsure.Days[date] = {};
    }
    unsure_ = std::move(unsure);
}

void DailyRowTable::SettleUnsureSave(bool committed) {
    if (!unsure_) return;
    if (committed) {
        for (const auto& [date, day] : unsure_->Days) {
            if (day)
                storedDays_[date] = *day;
            else
                storedDays_.erase(date);
        }
        const auto done = static_cast<std::ptrdiff_t>(unsure_->DeletedEntries);
        deletedDates_.erase(deletedDates_.begin(), deletedDates_.begin() + done);
        deletedKeys_.erase(deletedKeys_.begin(), deletedKeys_.begin() + done);
    }
    unsure_.reset();
}

IssueSummary DailyRowTable::Summary() const {
    // The summary comes from the rows the grid holds faithfully.
    std::vector<const DailyRow*> held;
    for (const DailyRow& row : rows_)
        if (!row.Odd && held.size() < 2) held.push_back(&row);
    if (held.empty()) return {"", "0", kNoChangeText, "0"};
    const DailyRow& newest = *held[0];
    IssueSummary summary;
    summary.LastDate = newest.DateText();
    const double close = newest.Value(kDtColClose).Shown();
    summary.Close = PlainNumber(close);
    summary.Change = held.size() == 1 ? std::string(kNoChangeText)
                                      : PlainNumber(close - held[1]->Value(kDtColClose).Shown());
    summary.Volume = PlainNumber(newest.Value(kDtColVolume).Shown());
    return summary;
}
