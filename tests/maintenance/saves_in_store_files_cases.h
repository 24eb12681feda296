#pragma once
// Each save that changes a memo or a watch number leaves "memo.ini" and "chuumoku.ini" agreeing
// with the rows as soon as it is stored, before any sign-out: the apply and the OK of 銘柄修正,
// the watch-number job, 取消, the job on the one issue of a chart view found by a search, and an
// edit queued for the list. Run on SQLite and on PostgreSQL.
#include <functional>

#include "foundation/issue_edit_queue.h"
#include "issue_edit_window_fixture.h"
#include "maintenance/state.h"
#include "support/store_files.h"
#include "views/chart_views.h"
#include "views/issue_search_commands.h"

namespace saves_in_store_files_cases {

// The first ordinary issues of the list, the index issues coming first by code.
constexpr int kFirstOrdinaryRow = 5;

class SavesInStoreFiles : public IssueAttributes {
  public:
    // What the saves of the table do, as the user does it.
    using IssueAttributes::Open;
    using IssueAttributes::Press;
    using IssueAttributes::SetWatch;
    using IssueAttributes::Type;
    using IssueJobsTest::IdOfRow;
    using IssueJobsTest::RegisterWatchNumber;
    using IssueJobsTest::SelectRows;

    KeptByIssue Rows() const { return RowsKept(market_->Prefix()); }
    // The chart view of the issue an issue search found, which the list's grid does not show.
    static std::string ChartOfAFoundIssue() {
        SelectRows(kFirstOrdinaryRow, kFirstOrdinaryRow);
        DoCommand(5);
        const std::string found = IdOfRow(kFirstOrdinaryRow + 4);
        ShowAllIssues();
        UseIssueSearchTexts();
        IssueSearch().CodeText = found.substr(0, 4);
        RecordsetPtr result;
        EXPECT_TRUE(QueryIssueList(kListByCode, result));
        EXPECT_TRUE(ShowIssueList(Grid(), kListWatched));
        IssueList().IssueListRecordset = result;
        IssueSelection().SelectedRows = {0};
        IssueSelection().CurrentIssuePos = 0;
        IssueSearch().SearchResult = -1;
        return found;
    }
};

// A save of the watch number (and, from 銘柄修正, of the memo) `value`.
struct Save {
    const char* name;
    std::function<void(SavesInStoreFiles&, ScriptedSink&, const std::string& value)> make;
};

inline void ApplyWith(const char* button, const std::string& value) {
    ASSERT_NE(SavesInStoreFiles::Open(kFirstOrdinaryRow, kFirstOrdinaryRow), nullptr);
    SavesInStoreFiles::Type("TXT_メモ", "保存したメモ" + value);
    SavesInStoreFiles::SetWatch(true, value);
    SavesInStoreFiles::Press(button);
    if (IssueEditWindow()) SavesInStoreFiles::Press("CMD_cancel");
}

inline const std::vector<Save>& Saves() {
    static const std::vector<Save> saves = {
        {"an apply of 銘柄修正", [](SavesInStoreFiles&, ScriptedSink&,
                                    const std::string& value) { ApplyWith("CMD_適用", value); }},
        {"the OK of 銘柄修正", [](SavesInStoreFiles&, ScriptedSink&,
                                  const std::string& value) { ApplyWith("CMD_OK", value); }},
        {"the watch-number job",
         [](SavesInStoreFiles& test, ScriptedSink& sink, const std::string& value) {
             test.SelectRows(kFirstOrdinaryRow, kFirstOrdinaryRow + 2);
             sink.Expect(MsgKind::OkCancel, "3銘柄を注目登録しますか？")
                 .Expect(MsgKind::Info, kJobDoneMessage);
             test.RegisterWatchNumber(value.c_str());
         }},
        {"取消",
         [](SavesInStoreFiles& test, ScriptedSink& sink, const std::string&) {
             test.SelectRows(kFirstOrdinaryRow, kFirstOrdinaryRow + 1);
             sink.Expect(MsgKind::OkCancel, "2銘柄を注目解除しますか？")
                 .Expect(MsgKind::Info, kJobDoneMessage);
             ClearChuumoku();
         }},
        {"the watch-number job on the chart of an issue a search found",
         [](SavesInStoreFiles& test, ScriptedSink& sink, const std::string& value) {
             test.ChartOfAFoundIssue();
             sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？")
                 .Expect(MsgKind::Info, kJobDoneMessage);
             test.RegisterWatchNumber(value.c_str());
             DoCommand(3);
         }},
        {"an edit queued for the list",
         [](SavesInStoreFiles& test, ScriptedSink&, const std::string& value) {
             CommitIssueEdits({{kField注目, kListWatchColumn, value}},
                              test.IdOfRow(kFirstOrdinaryRow));
         }},
    };
    return saves;
}

// Each save, one after the other on the same market: once it is stored, the files agree with
// the rows, which it changed.
TEST_P(SavesInStoreFiles, EachSaveReachesTheStoreFilesAtOnce) {
    int value = 10;
    for (const Save& save : Saves()) {
        SCOPED_TRACE(save.name);
        const KeptByIssue before = Rows();
        ScriptedSink sink;
        save.make(*this, sink, std::to_string(++value));
        EXPECT_TRUE(sink.AllShown());
        const KeptByIssue rows = Rows();
        EXPECT_NE(Differences(before, rows), "") << "the save changed no row";
        EXPECT_EQ(Differences(StoresKept(rows), rows), "");
    }
}

}  // namespace saves_in_store_files_cases
