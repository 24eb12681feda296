#include "analysis/lines_storage.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "analysis/dates.h"
#include "foundation/database.h"
#include "foundation/error_texts.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/recordset.h"
#include "foundation/signin.h"
#include "foundation/sql_builders.h"
#include "foundation/state.h"
#include "foundation/trap.h"
#include "platform/message_box.h"
#include "platform/number_format.h"

namespace {

constexpr const char* kMark = "○";

using DeleteSqlMaker = BoundStatement (*)(std::string_view, int32_t, int32_t,
                                          const std::vector<int32_t>&);

// The table a loader fills its slots from and a saver replaces: its rows as named to the
// user, the last 番号 a load reads, its delete, and its issue list mark.
struct SlotTable {
    const char* Table;
    const char* Name;
    int32_t LastNumber;
    DeleteSqlMaker MakeDelete;
    int16_t LineKindCodes::*MarkField;
    int16_t MarkColumn;
};
constexpr SlotTable kLineTable{.Table = kShasenTable,
                               .Name = "斜線",
                               .LastNumber = 3,
                               .MakeDelete = MakeShasenDeleteSql,
                               .MarkField = &LineKindCodes::ShasenMarkField,
                               .MarkColumn = kShasenMarkGridColumn};
constexpr SlotTable kBarrierTable{.Table = kKanmonTable,
                                  .Name = "関門",
                                  .LastNumber = 2,
                                  .MakeDelete = MakeKanmonDeleteSql,
                                  .MarkField = &LineKindCodes::KanmonMarkField,
                                  .MarkColumn = kKanmonMarkGridColumn};

// Chart names as the menus give them, by ChartSlotOf.
constexpr const char* kChartNames[] = {"鈎足", "日足", "週足", "月足"};
constexpr const char* kUnreadableKept =
    "）は登録されている値を数値として読めないため、表示も更新もせずにそのまま残しました。";

std::string Num(int64_t value) {
    return std::to_string(value);
}
FieldValue Bound(int64_t value) {
    return value;
}

// The condition shared by the two loaders.
std::string LoadCondition(std::string_view issueId, int32_t code, int32_t lastSlot,
                          int32_t userRowId) {
    return std::string(" WHERE ") + "銘柄ID" + " = " + SqlText(issueId) + " AND " + "線種" + " = " +
           Num(code) + " AND " + "番号" + " >= " + "0" + " AND " + "番号" + " <= " + Num(lastSlot) +
           " AND user_id=" + Num(userRowId);
}

// A chart's rows of the user but those whose 番号 is kept.
BoundStatement DeleteStatement(const char* table, std::string_view issueId, int32_t code,
                               int32_t userRowId, const std::vector<int32_t>& keptNumbers) {
    BoundStatement statement{
        std::string("DELETE * FROM ") + table + " WHERE 銘柄ID = ? AND 線種 = ? AND user_id=?",
        {std::string(issueId), Bound(code), Bound(userRowId)}};
    for (const int32_t number : keptNumbers) {
        statement.Text += " AND 番号 <> ?";
        statement.Parameters.push_back(Bound(number));
    }
    return statement;
}

const FieldValue& NonNull(const std::vector<FieldValue>& row, size_t index) {
    const FieldValue& value = row.at(index);
    if (IsNull(value)) throw std::runtime_error(kErrInvalidNull);
    return value;
}
double RowNumber(const std::vector<FieldValue>& row, size_t index) {
    return FieldNumber(NonNull(row, index));
}
// A row with a number that is not finite, or a text in a numeric column, after 線種 and 番号.
// A Null is left to the reading, which stops the load on it.
bool UnreadableNumbers(const std::vector<FieldValue>& row) {
    for (size_t i = 2; i < row.size(); ++i)
        if (!IsNull(row[i]) && !FiniteFieldNumber(row[i])) return true;
    return false;
}
// A stored number past 32 bits is an overflow of the load, never a wrapped-around index.
int32_t RowInt(const std::vector<FieldValue>& row, size_t index) {
    return RoundHalfEven<int32_t>(RowNumber(row, index));
}

// A line's right end is its left end plus the stored offset, and the offset is stored
// back as their difference: held to 32 bits, a damaged row's offset cannot wrap them.
int32_t IndexSum(int64_t sum) {
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Columns of the line query after 線種 and 番号.
ShasenRow ReadShasenRow(const std::vector<FieldValue>& row) {
    return ShasenRow{RowInt(row, 2), RowNumber(row, 3), RowInt(row, 4), RowNumber(row, 5),
                     RowInt(row, 6), RowNumber(row, 7), RowInt(row, 8), RowNumber(row, 9)};
}

bool SameSlot(const ShasenRec& a, const ShasenRec& b) {
    return a.UpperLeftIndex == b.UpperLeftIndex && a.UpperLeftPrice == b.UpperLeftPrice &&
           a.UpperRightIndex == b.UpperRightIndex && a.UpperRightPrice == b.UpperRightPrice &&
           a.LowerLeftIndex == b.LowerLeftIndex && a.LowerLeftPrice == b.LowerLeftPrice &&
           a.LowerRightIndex == b.LowerRightIndex && a.LowerRightPrice == b.LowerRightPrice;
}

void RefreshShasenSnapshot(const SeriesRecord& record) {
    ShasenKanmonSnapshot& snapshot = Lines().ShasenKanmonSnapshots[ChartSlotOf(record.ChartKind)];
    const int32_t kind = record.ChartKind;
    for (int32_t i = 0; i < kLineSlotCount; ++i) {
        const ShasenRec& slot = record.ShasenSlots[i];
        ShasenSnapshotEntry& entry = snapshot.Lines[i];
        entry.Line = slot;
        entry.Upper = MakeLineEquation(BarToX(slot.UpperLeftIndex, 0, kind), slot.UpperLeftPrice,
                                       BarToX(slot.UpperRightIndex, 0, kind), slot.UpperRightPrice);
        entry.Lower = MakeLineEquation(BarToX(slot.LowerLeftIndex, 0, kind), slot.LowerLeftPrice,
                                       BarToX(slot.LowerRightIndex, 0, kind), slot.LowerRightPrice);
    }
}

void RefreshKanmonSnapshot(const SeriesRecord& record) {
    ShasenKanmonSnapshot& snapshot = Lines().ShasenKanmonSnapshots[ChartSlotOf(record.ChartKind)];
    for (int32_t i = 0; i < kKanmonSlotCount; ++i) snapshot.Kanmon[i] = record.KanmonSlots[i];
}

using SelectSqlMaker = std::string (*)(std::string_view, int32_t, int32_t);

// Runs a loader's query for the record's chart and hands each row to fill with the slot
// it packs into; a row that cannot be read holds its slot unfilled and goes to unreadable.
// In text-data mode no query runs. False when the query failed (ExecuteSql reported it) or a
// row raised an error (reported here); the slots filled so far stay.
template <typename Fill>
bool LoadPackedRows(const SeriesRecord& record, SelectSqlMaker makeSql, const std::string& issueId,
                    int32_t slotCount, std::vector<UnreadableRow>& unreadable, bool& judgementFound,
                    Fill fill) {
    judgementFound = false;
    unreadable.clear();
    if (TextData().TextDataMode != 0) return true;
    const LineKindCodes codes = LineKindCodesOf(record.ChartKind);
    Lines().Codes = codes;
    std::string statement = makeSql(issueId, codes.LineKindCode, Signin().UserRowId);
    RecordsetPtr rs;
    if (!ExecuteSql(Database().DailyConnection, statement, rs)) return false;
    const bool filled = RunTrapped([&] {
        const int32_t rows = rs->RecordCount();
        const int32_t first =
            FirstPackedSlot(record.ChartKind, rows > 0, rows > 0 ? RowInt(rs->Row(0), 1) : -1);
        // Rows past the last slot cannot be shown or edited; they are left alone.
        for (int32_t r = 0, k = first; r < rows && k < slotCount; ++r, ++k) {
            const std::vector<FieldValue>& fields = rs->Row(r);
            if (UnreadableNumbers(fields))
                unreadable.push_back(UnreadableRow{k, RowInt(fields, 1)});
            else
                fill(fields, k);
        }
        // An unreadable judgement row is no judgement to search.
        judgementFound = rows > 0 && first == 0 && (unreadable.empty() || unreadable[0].Slot != 0);
    });
    CloseRecordset(rs);
    return filled;
}

// Runs the DELETEs and INSERTs of a save as one transaction. A failing step rolls back, so the
// rows stored before stay; ExecuteSql has reported the failure. The issue's attribute row is
// held first: rows of an issue that another PC deleted would belong to no issue, and a
// deletion under way waits for this save and then takes its rows with the issue. A COMMIT
// whose end is not known runs whenSaved once the server says it was saved.
LinesSaved ReplaceRows(const std::string& issueId, const std::vector<BoundStatement>& statements,
                       std::function<void()> whenSaved) {
    const CatalogConnection& daily = Database().DailyConnection;
    TransactionGuard transaction(daily, IssueScope::Of(issueId));
    if (transaction.WaitsForUnsure()) return LinesSaved::Unsure;
    if (!transaction.IsOpen()) return LinesSaved::Failed;
    RecordsetPtr issue;
    if (!HoldIssueRow(issueId, "銘柄ID", issue)) return LinesSaved::Failed;
    if (issue->RecordCount() == 0) return LinesSaved::IssueGone;
    for (const BoundStatement& bound : statements) {
        std::string statement = bound.Text;
        RecordsetPtr rs;
        if (!ExecuteSql(daily, statement, rs, bound.Parameters)) return LinesSaved::Failed;
        CloseRecordset(rs);
    }
    if (transaction.Commit()) return LinesSaved::Saved;
    if (!transaction.OutcomeUnknown()) return LinesSaved::Failed;
    transaction.WhenKnown("斜線・関門", std::move(whenSaved));
    return LinesSaved::Unsure;
}

// The 番号 a save stores each present slot under, and the unreadable rows it keeps: those
// whose slot the user left empty (a slot the user draws into takes its row's place).
struct SlotNumbers {
    std::vector<int32_t> Kept;
    std::vector<std::optional<int32_t>> OfSlot;
};

// A slot goes under its own number. When a kept row has it (the rows before it were packed
// up), the next free number above it is taken, else the nearest below, never the judgement's
// 0: each kept row holds a slot of its own, so a number is free.
int32_t FreeNumber(int32_t slot, const std::set<int32_t>& taken, int32_t lastNumber) {
    for (int32_t n = slot; n <= lastNumber; ++n)
        if (!taken.contains(n)) return n;
    for (int32_t n = slot - 1; n >= 1; --n)
        if (!taken.contains(n)) return n;
    return slot;
}

SlotNumbers NumberSlots(const std::vector<bool>& present,
                        const std::vector<UnreadableRow>& unreadable, int32_t lastNumber) {
    SlotNumbers numbers;
    std::set<int32_t> taken;
    for (const UnreadableRow& row : unreadable) {
        if (present.at(row.Slot)) continue;
        numbers.Kept.push_back(row.Number);
        taken.insert(row.Number);
    }
    numbers.OfSlot.resize(present.size());
    for (int32_t k = 0; k < static_cast<int32_t>(present.size()); ++k) {
        if (!present[k]) continue;
        numbers.OfSlot[k] = FreeNumber(k, taken, lastNumber);
        taken.insert(*numbers.OfSlot[k]);
    }
    return numbers;
}

// The chart kind whose rows carry the code.
int32_t ChartKindOfCode(int32_t code) {
    for (const int32_t kind : {kChartKagi, kChartDaily, kChartWeekly})
        if (LineKindCodesOf(kind).LineKindCode == code) return kind;
    return kChartMonthly;
}

// Tells the user of each kept row once: a later save keeps it without a word.
void TellKeptRows(const SlotTable& table, const std::string& issueId, int32_t code,
                  const std::vector<int32_t>& kept) {
    const char* chart = kChartNames[ChartSlotOf(ChartKindOfCode(code))];
    for (const int32_t number : kept) {
        const bool fresh = LinesStorage()
                               .Told.emplace(table.Table, issueId, code, number, Signin().UserRowId)
                               .second;
        if (!fresh) continue;
        MsgWarn(std::string(chart) + "の" + table.Name + " " + Num(number) + "（銘柄ID " + issueId +
                kUnreadableKept);
    }
}

// The list mark follows the stored judgement row, whether it could be read or not.
bool JudgementStored(const SlotNumbers& numbers, const std::vector<bool>& present) {
    return present[0] ||
           std::find(numbers.Kept.begin(), numbers.Kept.end(), 0) != numbers.Kept.end();
}

// The issue list shows the weekly judgement slot's mark: "○" while it is stored.
IssueEdit ListMark(int16_t field, int16_t column, bool present) {
    return {field, column, present ? kMark : ""};
}

void WriteListMark(const std::string& issueId, const IssueEdit& mark) {
    ClearEditQueue();
    QueueIssueEdit(mark.Field, mark.GridColumn, mark.Value);
    CommitIssueEdits(IssueEdits().EditQueue, issueId);
}

// A save's replacement of the chart's rows of one table: the statements that replace the user's
// rows, but the unreadable rows kept, with one row per present slot; and what it tells and
// marks once they are stored.
struct SlotSave {
    const SlotTable* Table;
    LineKindCodes Codes;
    std::vector<bool> Present;
    SlotNumbers Numbers;
    std::vector<BoundStatement> Statements;
};

// The replacement of a table's rows of the chart loaded last; insert gives a present slot's
// statement.
template <typename InsertSqlMaker>
SlotSave PlanSlots(const SlotTable& table, const std::string& issueId,
                   const std::vector<bool>& present, const std::vector<UnreadableRow>& unreadable,
                   InsertSqlMaker insert) {
    SlotSave save{
        &table, Lines().Codes, present, NumberSlots(present, unreadable, table.LastNumber), {}};
    const int32_t code = save.Codes.LineKindCode;
    const int32_t user = Signin().UserRowId;
    save.Statements.push_back(table.MakeDelete(issueId, code, user, save.Numbers.Kept));
    for (int32_t k = 0; k < static_cast<int32_t>(present.size()); ++k)
        if (present[k]) save.Statements.push_back(insert(code, k, *save.Numbers.OfSlot[k], user));
    return save;
}

// Stores the replacements in one transaction, then tells of their kept rows and, on the weekly
// chart view, marks the issue list.
LinesSaved StoreSlots(const std::string& issueId, const std::vector<const SlotSave*>& saves,
                      int32_t viewKind) {
    std::vector<BoundStatement> statements;
    std::vector<IssueEdit> marks;
    for (const SlotSave* save : saves) {
        statements.insert(statements.end(), save->Statements.begin(), save->Statements.end());
        if (viewKind == kWeeklyViewKind)
            marks.push_back(ListMark(save->Codes.*save->Table->MarkField, save->Table->MarkColumn,
                                     JudgementStored(save->Numbers, save->Present)));
    }
    // A save whose COMMIT's end was not known, once found saved: the list marks follow it, as
    // after any save, without a word.
    const auto marksFollow = [issueId, marks] {
        for (const IssueEdit& mark : marks)
            if (MakeIssueUpdateSql({mark}, issueId)) ApplyEditsToMainGrid({mark}, issueId);
    };
    const LinesSaved saved = ReplaceRows(issueId, statements, marksFollow);
    if (saved != LinesSaved::Saved) return saved;
    for (size_t i = 0; i < saves.size(); ++i) {
        const SlotSave& save = *saves[i];
        TellKeptRows(*save.Table, issueId, save.Codes.LineKindCode, save.Numbers.Kept);
        if (i < marks.size()) WriteListMark(issueId, marks[i]);
    }
    return saved;
}

// The lines of the record as a save replaces them; none when a slot cannot be written.
std::optional<SlotSave> PlanShasen(const SeriesRecord& record, const std::string& issueId) {
    const LinesStorageState::Chart& chart = LinesStorage().Charts[ChartSlotOf(record.ChartKind)];
    const bool loadedIssue = chart.IssueId == issueId;
    std::array<std::optional<ShasenRow>, kLineSlotCount> rows;
    try {
        for (int32_t k = 0; k < kLineSlotCount; ++k) {
            const ShasenRec& slot = record.ShasenSlots[k];
            const std::optional<KeptShasenRow>& kept = chart.Kept[k];
            // An unanchored stored line goes back as it was unless the user changed the slot.
            if (kept && loadedIssue && SameSlot(kept->Loaded, slot))
                rows[k] = kept->Stored;
            else if (slot.UpperLeftIndex >= 0)
                rows[k] = ShasenRowOf(slot, record);
        }
    } catch (const std::exception&) {
        return std::nullopt;  // the save's caller reports every failed save
    }
    std::vector<bool> present;
    for (const std::optional<ShasenRow>& row : rows) present.push_back(row.has_value());
    return PlanSlots(kLineTable, issueId, present,
                     loadedIssue ? chart.UnreadableLines : std::vector<UnreadableRow>{},
                     [&](int32_t code, int32_t k, int32_t number, int32_t user) {
                         return MakeShasenInsertSql(issueId, code, number, *rows[k], user);
                     });
}

// The barriers of the window's rectangles as a save replaces them; work receives them.
SlotSave PlanKanmon(const PriceOverlay& window, const std::string& issueId,
                    std::array<KanmonRec, 4>& work) {
    const LinesStorageState::Chart& chart =
        LinesStorage().Charts[ChartSlotOf(ChartKindOfCode(Lines().Codes.LineKindCode))];
    std::vector<bool> present;
    for (int32_t i = 0; i < kKanmonSlotCount; ++i) {
        const ShapePlacement& shape = window.SHP_関門10[i];
        work[i].Upper = shape.Upper;
        work[i].Lower = shape.Lower;
        present.push_back(work[i].Upper >= 0);
    }
    return PlanSlots(
        kBarrierTable, issueId, present,
        chart.BarrierIssueId == issueId ? chart.UnreadableBarriers : std::vector<UnreadableRow>{},
        [&](int32_t code, int32_t i, int32_t number, int32_t user) {
            return MakeKanmonInsertSql(issueId, code, number, work[i].Upper, work[i].Lower, user);
        });
}

}  // namespace

std::string MakeShasenSelectSql(std::string_view issueId, int32_t lineKindCode, int32_t userRowId) {
    return std::string("SELECT ") +
           "線種, 番号, 上値左日付, 上値左価格, 上値右位置, 上値右価格, 下値左日付, 下値左価格, "
           "下値右位置, 下値右価格" +
           " FROM  " + kShasenTable +
           LoadCondition(issueId, lineKindCode, kLineTable.LastNumber, userRowId) + " " +
           " ORDER BY " + "番号" + " ASC";
}

std::string MakeKanmonSelectSql(std::string_view issueId, int32_t lineKindCode, int32_t userRowId) {
    return std::string("SELECT ") + "線種, 番号, 上限, 下限" + " FROM  " + kKanmonTable +
           LoadCondition(issueId, lineKindCode, kBarrierTable.LastNumber, userRowId) +
           " ORDER BY " + "番号" + " ASC";
}

BoundStatement MakeShasenDeleteSql(std::string_view issueId, int32_t lineKindCode,
                                   int32_t userRowId, const std::vector<int32_t>& keptNumbers) {
    BoundStatement statement =
        DeleteStatement(kShasenTable, issueId, lineKindCode, userRowId, keptNumbers);
    statement.Text += " ";
    return statement;
}

BoundStatement MakeKanmonDeleteSql(std::string_view issueId, int32_t lineKindCode,
                                   int32_t userRowId, const std::vector<int32_t>& keptNumbers) {
    return DeleteStatement(kKanmonTable, issueId, lineKindCode, userRowId, keptNumbers);
}

BoundStatement MakeShasenInsertSql(std::string_view issueId, int32_t lineKindCode, int32_t number,
                                   const ShasenRow& row, int32_t userRowId) {
    return {std::string("INSERT INTO ") + kShasenTable +
                " (銘柄ID, 線種, 番号, 上値左日付, 上値左価格, 上値右位置, 上値右価格, "
                "下値左日付, 下値左価格, 下値右位置, 下値右価格,user_id) VALUES (?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?,? )",
            {std::string(issueId), Bound(lineKindCode), Bound(number), Bound(row.UpperLeftDate),
             row.UpperLeftPrice, Bound(row.UpperRightOffset), row.UpperRightPrice,
             Bound(row.LowerLeftDate), row.LowerLeftPrice, Bound(row.LowerRightOffset),
             row.LowerRightPrice, Bound(userRowId)}};
}

BoundStatement MakeKanmonInsertSql(std::string_view issueId, int32_t lineKindCode, int32_t number,
                                   double upper, double lower, int32_t userRowId) {
    return {
        std::string("INSERT INTO ") + kKanmonTable +
            " (銘柄ID, 線種, 番号, 上限, 下限,user_id) VALUES (?, ?, ?, ?, ?,?)",
        {std::string(issueId), Bound(lineKindCode), Bound(number), upper, lower, Bound(userRowId)}};
}

int32_t GetBarDateNum(const SeriesRecord& record, int32_t index) {
    if (index < 0 || index >= record.Count) return -1;
    return DateToNum(record.Points[index].DateText);
}

ShasenRec AnchorShasenRow(const ShasenRow& row, const SeriesRecord& record, int16_t slot) {
    ShasenRec rec;
    rec.Slot = slot;
    rec.UpperLeftPrice = row.UpperLeftPrice;
    rec.UpperRightPrice = row.UpperRightPrice;
    rec.LowerLeftPrice = row.LowerLeftPrice;
    rec.LowerRightPrice = row.LowerRightPrice;
    rec.UpperLeftIndex = FindBarByDate(record, row.UpperLeftDate);
    rec.UpperRightIndex = IndexSum(int64_t{rec.UpperLeftIndex} + row.UpperRightOffset);
    rec.LowerLeftIndex = FindBarByDate(record, row.LowerLeftDate);
    rec.LowerRightIndex = IndexSum(int64_t{rec.LowerLeftIndex} + row.LowerRightOffset);
    ClampShasenRec(rec, record.Count, record.Count + 10);
    return rec;
}

ShasenRow ShasenRowOf(const ShasenRec& slot, const SeriesRecord& record) {
    return ShasenRow{GetBarDateNum(record, slot.UpperLeftIndex),
                     slot.UpperLeftPrice,
                     IndexSum(int64_t{slot.UpperRightIndex} - slot.UpperLeftIndex),
                     slot.UpperRightPrice,
                     GetBarDateNum(record, slot.LowerLeftIndex),
                     slot.LowerLeftPrice,
                     IndexSum(int64_t{slot.LowerRightIndex} - slot.LowerLeftIndex),
                     slot.LowerRightPrice};
}

int32_t FirstPackedSlot(int32_t chartKind, bool rowsPresent, int32_t firstRowNumber) {
    return rowsPresent && firstRowNumber == 0 && chartKind == kChartWeekly ? 0 : 1;
}

bool LoadShasenDB(SeriesRecord& record, const std::string& issueId, bool& judgementFound) {
    InitShasenSet(record.ShasenSlots);
    LinesStorageState::Chart& chart = LinesStorage().Charts[ChartSlotOf(record.ChartKind)];
    chart.IssueId = issueId;
    chart.Kept = {};
    const bool loaded =
        LoadPackedRows(record, MakeShasenSelectSql, issueId, kLineSlotCount, chart.UnreadableLines,
                       judgementFound, [&](const std::vector<FieldValue>& fields, int32_t k) {
                           const ShasenRow row = ReadShasenRow(fields);
                           ShasenRec& slot = record.ShasenSlots[k];
                           slot = AnchorShasenRow(row, record, static_cast<int16_t>(k));
                           if (slot.UpperLeftIndex < 0 || slot.LowerLeftIndex < 0)
                               chart.Kept[k] = KeptShasenRow{row, slot};
                       });
    if (!loaded) return false;
    RefreshShasenSnapshot(record);
    return true;
}

bool LoadKanmonDB(SeriesRecord& record, const std::string& issueId, bool& judgementFound) {
    InitKanmonSet(record.KanmonSlots);
    LinesStorageState::Chart& chart = LinesStorage().Charts[ChartSlotOf(record.ChartKind)];
    chart.BarrierIssueId = issueId;
    const bool loaded = LoadPackedRows(record, MakeKanmonSelectSql, issueId, kKanmonSlotCount,
                                       chart.UnreadableBarriers, judgementFound,
                                       [&](const std::vector<FieldValue>& fields, int32_t k) {
                                           KanmonRec& barrier = record.KanmonSlots[k];
                                           barrier.Slot = static_cast<int16_t>(k);
                                           barrier.Upper = RowNumber(fields, 2);
                                           barrier.Lower = RowNumber(fields, 3);
                                       });
    if (!loaded) return false;
    RefreshKanmonSnapshot(record);
    return true;
}

bool LoadShasenKanmon(SeriesRecord& record, const std::string& issueId) {
    bool judgement = false;
    return LoadShasenDB(record, issueId, judgement) && LoadKanmonDB(record, issueId, judgement);
}

bool SaveShasenDB(const SeriesRecord& record, const std::string& issueId, int32_t viewKind) {
    const std::optional<SlotSave> lines = PlanShasen(record, issueId);
    return lines && StoreSlots(issueId, {&*lines}, viewKind) == LinesSaved::Saved;
}

bool SaveKanmonDB(const PriceOverlay& window, const std::string& issueId,
                  std::array<KanmonRec, 4>& work, int32_t viewKind) {
    const SlotSave barriers = PlanKanmon(window, issueId, work);
    return StoreSlots(issueId, {&barriers}, viewKind) == LinesSaved::Saved;
}

LinesSaved SaveShasenKanmonDB(const SeriesRecord& record, const PriceOverlay& window,
                              const std::string& issueId, std::array<KanmonRec, 4>& work,
                              int32_t viewKind) {
    LinesStorageState& storage = LinesStorage();
    const std::optional<SlotSave> lines = PlanShasen(record, issueId);
    if (!lines) return LinesSaved::Failed;
    const SlotSave barriers = PlanKanmon(window, issueId, work);
    const LinesSaved saved = StoreSlots(issueId, {&*lines, &barriers}, viewKind);
    if (saved == LinesSaved::Saved) storage.SaveUnsure = false;
    if (saved == LinesSaved::Unsure) storage.SaveUnsure = true;
    return saved;
}
