/*
 * Reads each issue's watch number and memo both from the daily catalog's TBL銘柄属性 and from the two
 * store files, in the same Kept shape, and reports the issues where the two disagree. StoresKept
 * takes its issue list from a RowsKept result, so both maps have the same keys.
 */
#include "support/store_files.h"

#include <gtest/gtest.h>

#include "foundation/database.h"
#include "foundation/text_stores.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"

namespace {

std::string ValueIn(const std::unordered_map<std::string, std::string>& index,
                    const std::string& issueId) {
    const auto found = index.find(issueId);
    // An issue the file lacks reads as "", the same as none.
    return found == index.end() ? "" : found->second;
}

std::unordered_map<std::string, std::string> StoreFile(const char* name) {
    std::string bytes;
    ReadWholeFile(AppPath() + name, bytes);
    // The file's bytes are converted from CP932, then its issue-value lines are kept and indexed
    // by issue ID.
    return IssueValueIndex(KeepIssueValueLines(FromCp932(bytes)));
}

}  // namespace

void PrintTo(const Kept& kept, std::ostream* out) {
    *out << "{watch \"" << kept.Watch << "\", memo \"" << kept.Memo << "\"}";
}

KeptByIssue RowsKept(const std::string& prefix) {
    KeptByIssue rows;
    RecordsetPtr all;
    std::string error;
    EXPECT_TRUE(RunCatalogSql(CatalogConnectionString(prefix, PriceCatalogName(kDailyCatalog)),
                              "SELECT 銘柄ID, 注目, メモ FROM TBL銘柄属性", {}, &all, error))
        << error;
    // When the query fails, all stays empty and the result has no issues.
    for (int32_t i = 0; all && i < all->RecordCount(); ++i) {
        const auto& row = all->Row(i);
        std::string watch = IsNull(row.at(1)) ? "" : FieldText(row.at(1));
        // A watch number 0 is cleared so that it matches a store file that has none.
        if (watch == "0") watch.clear();
        rows[FieldText(row.at(0))] = {watch, IsNull(row.at(2)) ? "" : FieldText(row.at(2))};
    }
    return rows;
}

KeptByIssue StoresKept(const KeptByIssue& rows) {
    const auto watches = StoreFile("chuumoku.ini");
    const auto memos = StoreFile("memo.ini");
    KeptByIssue stores;
    for (const auto& [id, row] : rows) stores[id] = {ValueIn(watches, id), ValueIn(memos, id)};
    return stores;
}

std::string Differences(const KeptByIssue& seen, const KeptByIssue& rows) {
    std::string text;
    // Only issues in the rows are visited; an issue present only in the reading is not reported.
    for (const auto& [id, row] : rows) {
        const auto found = seen.find(id);
        // An issue missing from the reading is reported with "(none)" for both values.
        const Kept other = found == seen.end() ? Kept{"(none)", "(none)"} : found->second;
        if (other == row) continue;
        text += id + ": watch \"" + other.Watch + "\" memo \"" + other.Memo +
                "\", the row: watch \"" + row.Watch + "\" memo \"" + row.Memo + "\"\n";
    }
    return text;
}
