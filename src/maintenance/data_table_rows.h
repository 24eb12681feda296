#pragma once
// The rows behind the price data table's grid: one issue's daily rows, newest first, each
// with its save state and, for every value cell, the stored number beside the whole number
// the grid shows. The grid only shows these rows; every edit, re-dating, removal and save
// is worked out here. No Qt types here.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/issue_summary.h"
#include "foundation/number_rows.h"
#include "foundation/recordset.h"

// The grid's columns: 0 the row header, 1 the hidden state, 2 the date, 3 to 7 the values.
inline constexpr int kDtColState = 1;
inline constexpr int kDtColDate = 2;
inline constexpr int kDtColOpen = 3;
inline constexpr int kDtColHigh = 4;
inline constexpr int kDtColLow = 5;
inline constexpr int kDtColClose = 6;
inline constexpr int kDtColVolume = 7;
inline constexpr int kDtCols = 8;

// Row states: "" as stored, "Add" to insert, "Change" to update; "ZZZ" marks rows while
// they are being removed.
inline constexpr const char* kRowAdd = "Add";
inline constexpr const char* kRowChange = "Change";
inline constexpr const char* kRowRemoving = "ZZZ";

// One value cell. The grid shows whole numbers, but a price stored with decimals keeps
// them until the user writes the cell: a save writes what is stored, not what is shown.
struct DailyValue {
    double Stored = 0;
    bool Null = false;

    // The whole number the grid shows (Null shows 0); the edits compare with it.
    double Shown() const;
    // The stored number (Null as 0): what an edit's pull of the other prices compares.
    double Compared() const { return Null ? 0.0 : Stored; }
    // "##,##0", as every value cell shows.
    std::string Text() const;
    // The value a save binds: Null stays Null.
    FieldValue Bound() const;
    static DailyValue Written(double value) { return {value, false}; }
};

// A 日付 as the catalog holds it, to delete its row by. SQLite keeps a text or a blob given
// for the integer 日付 as it was given; such a value is named by its storage class and the
// hex of its bytes, since a bound text names no blob, nor a text that holds a NUL.
struct StoredDateValue {
    FieldValue Value;
    std::string StorageClass;  // SQLite's "text" or "blob"; empty for a number
    std::string Hex;
};

struct DailyRow {
    std::string State;
    int32_t Date = 0;                  // yyyymmdd
    std::array<DailyValue, 5> Values;  // columns 3 to 7
    // A row the grid cannot hold faithfully (a date that is no eight-digit date, a price
    // that is no finite number): shown as stored, never edited or re-dated, and deleted by
    // its stored date, which StoredDate keeps.
    bool Odd = false;
    StoredDateValue StoredDate;

    DailyValue& Value(int col) { return Values.at(col - kDtColOpen); }
    const DailyValue& Value(int col) const { return Values.at(col - kDtColOpen); }
    std::string DateText() const;
};

// What the window counts as stored under one date: the row as it was read, or as the
// window's own save wrote it. A save changes a stored row only where it still holds these
// values, so that another PC's change is never written over.
struct StoredDay {
    std::array<DailyValue, 5> Values;
    // False for a row the grid cannot hold faithfully: an engine need not find a NaN equal
    // to itself, so only the row's presence is checked.
    bool Compared = true;
};

// One write of a save. An UPDATE or a DELETE names the stored values it changes and hands
// back the row it found, an INSERT the row it stored: none means another PC changed, removed
// or stored the row.
struct DailyWrite : BoundStatement {
    bool MustFindRow = false;
};

// Grid rows are counted from 1, as the grid's data rows are.
class DailyRowTable {
  public:
    // Every row dropped, DeletedDates emptied, nothing counted as stored.
    void Clear();
    // The rows of 日付,始値,高値,安値,終値,出来高, newest first, all as stored. storedDates,
    // when given, holds each row's 日付 as the catalog holds it (a text where one is
    // stored), for rows whose date is no eight-digit date.
    void Fill(const NumberRows& rows, const std::vector<StoredDateValue>& storedDates = {});
    // True when a number read as a date is no eight-digit date, so that the rows' stored
    // dates are to be read as they are.
    static bool NeedsStoredDates(const NumberRows& rows);
    int Count() const { return static_cast<int>(rows_.size()); }
    const DailyRow& Row(int gridRow) const { return rows_.at(gridRow - 1); }
    // The texts of grid row gridRow's eight cells.
    std::vector<std::string> Cells(int gridRow) const;

    // Date texts of stored rows removed since the last save, in removal order; a blank
    // entry is a date that a moved row took again.
    const std::vector<std::string>& DeletedDates() const { return deletedDates_; }
    void ClearDeletedDates() {
        deletedDates_.clear();
        deletedKeys_.clear();
    }

    // The bounds of a typed value: a price may be 0, a close or a volume may not.
    static bool ValueRefused(int col, double value);
    // Writes value into a value cell, pulling the row's other prices to it where they
    // would contradict it, and marks the row. False when a price equals the shown one:
    // nothing changes. The volume has no such test.
    bool CommitValue(int gridRow, int col, double value);

    enum class DateCheck { Same, Duplicate, Move };
    DateCheck CheckNewDate(int gridRow, int32_t date) const;
    // Moves the row to date (a Move of CheckNewDate): the old date is removed as a row is,
    // the new row is "Add", or "Change" where a removed stored row had the date. Returns
    // the moved row's new grid row.
    int MoveToDate(int gridRow, int32_t date);
    // Removes rows first..last; the dates of stored rows go to DeletedDates, and those of
    // rows a save of unknown outcome wrote, which may be stored.
    void DeleteRows(int first, int last);
    // True when a row has the date.
    bool HasDate(int32_t date) const;
    // The date of a row added without a chosen one: the day after the newest real date, or
    // today when no row has one. A stored date that is no date never gives it.
    int32_t DateAfterNewest(int32_t today) const;
    // Appends a row dated date (prices 0, volume 1) and sorts the rows again. The row is
    // "Change" when a removed stored row had the date (its DeletedDates entry is blanked),
    // else "Add". Returns the new row's grid row. A date that is no date throws: such a
    // row is never written.
    int AddRow(int32_t date);

    // The rows of a period, newest first; start or end 0 when that side is open. Empty
    // ({0, 0}) when no row lies in the period.
    struct Range {
        int First = 0;
        int Last = 0;
    };
    Range PeriodRows(int32_t start, int32_t end) const;

    // A marked row whose close shows 0 stops a save: its grid row and the column to fix
    // (the close when its volume is above 0, else the volume); {0, 0} when there is none.
    struct Cell {
        int Row = 0;
        int Col = 0;
    };
    Cell FirstCellToFix() const;
    // The first marked row, or row 1 when DeletedDates has any entry; 0 when nothing is
    // to be saved (or there are no rows).
    int FirstRowToWrite() const;
    // The writes of a save: every INSERT and UPDATE from firstRow down, then the DELETEs in
    // removal order. A marked row is inserted where nothing is counted as stored under its
    // date, else only its values that differ from the stored ones are updated.
    std::vector<DailyWrite> SaveStatements(const std::string& issueId, int firstRow) const;
    // After a save from firstRow whose COMMIT's end is not known: what it wrote is kept aside
    // until the server tells how that ended (the transaction guard keeps the COMMIT).
    void NoteUnsureSave(int firstRow);
    // The server's word on the unsure save: committed, what it wrote counts as stored, its
    // deletions as done; else what was stored before it still counts.
    void SettleUnsureSave(bool committed);
    IssueSummary Summary() const;

  private:
    void SortNewestFirst();
    // Blanks the DeletedDates entry of a date a row takes again; false when there is none.
    bool BlankDeletedDate(const std::string& dateText);

    // True when the unsure save wrote a row under the date.
    bool UnsureSaveWrote(int32_t date) const;

    std::vector<DailyRow> rows_;
    std::vector<std::string> deletedDates_;
    // The stored date each DeletedDates entry deletes by, entry for entry: the date itself
    // for a real date, which StoredDays then holds.
    std::vector<StoredDateValue> deletedKeys_;
    // The rows of real dates as the catalog holds them, for all this window knows.
    std::map<int32_t, StoredDay> storedDays_;
    struct UnsureSave {
        // Each date it wrote, with the row it left there (none for a deletion).
        std::map<int32_t, std::optional<StoredDay>> Days;
        // The DeletedDates entries it wrote: the first ones.
        size_t DeletedEntries = 0;
    };
    std::optional<UnsureSave> unsure_;
};
