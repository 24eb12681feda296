#pragma once
// The user's lines and barriers in TBL斜線 and TBL関門 of the daily catalog: one row per
// slot, issue, chart kind and user. Loaders fill a chart's slots, savers replace a chart's
// rows in one transaction, and the weekly judgement slot leaves its mark in the issue list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/lines_geometry.h"
#include "analysis/lines_model.h"
#include "analysis/series.h"
#include "analysis/state.h"
#include "foundation/recordset.h"

// --- Statements ---------------------------------------------------------------------------
std::string MakeShasenSelectSql(std::string_view issueId, int32_t lineKindCode, int32_t userRowId);
std::string MakeKanmonSelectSql(std::string_view issueId, int32_t lineKindCode, int32_t userRowId);
// The writes bind their values: a price is never pasted as text, which a value that is not
// finite has none of. A delete spares the rows whose 番号 keptNumbers names.
BoundStatement MakeShasenDeleteSql(std::string_view issueId, int32_t lineKindCode,
                                   int32_t userRowId, const std::vector<int32_t>& keptNumbers = {});
BoundStatement MakeKanmonDeleteSql(std::string_view issueId, int32_t lineKindCode,
                                   int32_t userRowId, const std::vector<int32_t>& keptNumbers = {});
BoundStatement MakeShasenInsertSql(std::string_view issueId, int32_t lineKindCode, int32_t number,
                                   const ShasenRow& row, int32_t userRowId);
BoundStatement MakeKanmonInsertSql(std::string_view issueId, int32_t lineKindCode, int32_t number,
                                   double upper, double lower, int32_t userRowId);

// --- Rows and slots -----------------------------------------------------------------------

// The date of point index as yyyymmdd, or -1 when the index is outside the series.
int32_t GetBarDateNum(const SeriesRecord& record, int32_t index);

// A stored row anchored in the series: left points at the last point on or before their
// date, right points the stored count further on, clamped to the blank area.
ShasenRec AnchorShasenRow(const ShasenRow& row, const SeriesRecord& record, int16_t slot);
// A present slot as the row the table stores.
ShasenRow ShasenRowOf(const ShasenRec& slot, const SeriesRecord& record);

// The first slot a chart's rows fill: 0 only on the weekly chart when the first row is
// the judgement row (番号 0), else 1. Rows fill the slots one after another.
int32_t FirstPackedSlot(int32_t chartKind, bool rowsPresent, int32_t firstRowNumber);

constexpr int16_t kShasenMarkGridColumn = 13;
constexpr int16_t kKanmonMarkGridColumn = 14;
constexpr int32_t kWeeklyViewKind = 6;

// --- Loading and saving -------------------------------------------------------------------

// Fill the record's line slots 0..3 or barrier slots 0..2 for the issue, the record's chart
// kind and the signed-in user, and refresh the chart's snapshot. In text-data mode no
// query runs and the slots stay cleared. A row whose numbers are not all finite holds its
// slot unset, and is no judgement.
bool LoadShasenDB(SeriesRecord& record, const std::string& issueId, bool& judgementFound);
bool LoadKanmonDB(SeriesRecord& record, const std::string& issueId, bool& judgementFound);
bool LoadShasenKanmon(SeriesRecord& record, const std::string& issueId);

// Replace the user's rows of the chart loaded last, only while the issue still has its
// attribute row. viewKind 6 (the weekly chart view) then commits the list mark of the
// judgement slot through the issue edit queue. A failing statement rolls everything back
// and gives false; the stored rows stay as they were.
// A row the load could not read stays as stored while its slot is left empty, the user told
// of it at the first save that keeps it; a slot goes under another free 番号 when that row
// has its own.
bool SaveShasenDB(const SeriesRecord& record, const std::string& issueId, int32_t viewKind);
// The barriers come from the window's rectangles, whose Upper and Lower hold the prices
// they were placed or edited to; work receives them.
bool SaveKanmonDB(const PriceOverlay& window, const std::string& issueId,
                  std::array<KanmonRec, 4>& work, int32_t viewKind);

// How a save of lines and barriers ended: stored; failed (told by the road), the rows stored
// before kept; stored nothing because the issue's attribute row is gone (not told); or its
// COMMIT's end is not known, or it waits for an earlier one of the issue whose end is not known
// (told by the transaction guard, which keeps the COMMIT: found saved, the list marks follow).
enum class LinesSaved { Saved, Failed, IssueGone, Unsure };
// The lines of the record and the barriers of the window saved together, in one transaction:
// they live in one catalog, and the one is never stored without the other. As the two saves
// above otherwise. A save whose end is not known leaves LinesStorage().SaveUnsure set until a
// save is stored.
LinesSaved SaveShasenKanmonDB(const SeriesRecord& record, const PriceOverlay& window,
                              const std::string& issueId, std::array<KanmonRec, 4>& work,
                              int32_t viewKind);
