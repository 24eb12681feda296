#pragma once
// The watch-number and deletion jobs over a selection in which another PC, on a connection
// of its own, changed or deleted an issue after this PC's list was read; run on SQLite and
// on PostgreSQL.
#include <QLineEdit>
#include <QPushButton>

#include "foundation/issue_edit_queue.h"
#include "foundation/text_stores.h"
#include "issue_jobs_fixture.h"
#include "maintenance/state.h"
#include "maintenance/watch_number_dialog.h"
#include "support/other_pc.h"
#include "views/state.h"

class IssueJobsElsewhere : public IssueJobsTest {
  protected:
    static void OnOtherPc(const CatalogConnection& catalog, const std::string& statement,
                          const std::string& issueId) {
        std::string error;
        ASSERT_TRUE(RunOnOtherPc(catalog, statement, {issueId}, error)) << error;
    }
    // The other PC's deletion of the issue from every table.
    static void DeleteOnOtherPc(const std::string& issueId) {
        const DatabaseState& db = Database();
        for (const char* table : {"TBL銘柄属性", "TBL斜線", "TBL関門", "TBL日次"})
            OnOtherPc(db.DailyConnection, std::string("DELETE FROM ") + table + " WHERE 銘柄ID = ?",
                      issueId);
        OnOtherPc(db.WeeklyConnection, "DELETE FROM TBL週次 WHERE 銘柄ID = ?", issueId);
        OnOtherPc(db.MonthlyConnection, "DELETE FROM TBL月次 WHERE 銘柄ID = ?", issueId);
    }
};

// The job stops at the issue another PC deleted, which it would otherwise count as done:
// the issues before it keep their number, the ones after it are not touched, the user is
// told, and the list is read again, without the deleted issue.
TEST_P(IssueJobsElsewhere, TheWatchJobStopsAtAnIssueAnotherPcDeleted) {
    const std::vector<std::string> ids = SelectRows(5, 7);
    DeleteOnOtherPc(ids[1]);
    MainFrame().ToolbarButton(15)->trigger();
    auto* dialog = static_cast<FRM_注目*>(IssueJobs().ChuumokuDialog.data());
    ASSERT_NE(dialog, nullptr);
    dialog->NumberBox()->setText(QStringLiteral("5"));
    ScriptedSink sink;
    sink.Expect(MsgKind::OkCancel, "3銘柄を注目登録しますか？")
        .Expect(MsgKind::Warn, kChangedElsewhereMessage);
    dialog->findChild<QPushButton*>(QStringLiteral("CMD_OK"))->click();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 2u) << "no 処理が終了しました。";
    EXPECT_EQ(StoredWatch(ids[0]), "5");
    EXPECT_EQ(FindChuumoku(ids[0]), "5");
    EXPECT_EQ(StoredWatch(ids[1]), "(missing)");
    EXPECT_EQ(FindChuumoku(ids[1]), "");
    EXPECT_EQ(StoredWatch(ids[2]), "0");
    EXPECT_EQ(FindChuumoku(ids[2]), "");
    EXPECT_EQ(RowOfIssue(ids[1]), -1) << "the list is read again";
    EXPECT_EQ(Grid().TextMatrix(RowOfIssue(ids[0]), 3), "5");
    EXPECT_TRUE(MainFrame().isEnabled());

    // A chart view's one issue: the list is read again at the return to it.
    SelectRows(RowOfIssue(ids[2]), RowOfIssue(ids[2]));
    MainFrame().ToolbarButton(5)->trigger();
    ASSERT_EQ(Views().ViewKind, 5);
    OnOtherPc(Database().DailyConnection, "DELETE FROM TBL銘柄属性 WHERE 銘柄ID = ?", ids[2]);
    MainFrame().ToolbarButton(15)->trigger();
    dialog = static_cast<FRM_注目*>(IssueJobs().ChuumokuDialog.data());
    ASSERT_NE(dialog, nullptr);
    sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？")
        .Expect(MsgKind::Warn, kChangedElsewhereMessage);
    dialog->findChild<QPushButton*>(QStringLiteral("CMD_OK"))->click();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(FindChuumoku(ids[2]), "");
    EXPECT_NE(RowOfIssue(ids[2]), -1);
    MainFrame().ToolbarButton(3)->trigger();
    EXPECT_EQ(RowOfIssue(ids[2]), -1);
}

// A deletion stops at an issue another PC deleted as at a failure: the issues before it are
// gone, the one at hand and those after it keep every row, and the list is read again. An
// issue another PC only changed is deleted as the user asked: its attributes decide nothing
// of it.
TEST_P(IssueJobsElsewhere, TheDeletionStopsAtAnIssueAnotherPcDeletedButNotAtOneItChanged) {
    const std::vector<std::string> ids = SelectRows(5, 8);
    OnOtherPc(Database().DailyConnection,
              "UPDATE TBL銘柄属性 SET 銘柄名 = '他の名前', 注目 = 77, メモ = '他のメモ' WHERE "
              "銘柄ID = ?",
              ids[0]);
    DeleteOnOtherPc(ids[2]);
    const std::vector<int64_t> fourth = RowCounts(ids[3]);
    ScriptedSink sink;
    sink.Expect(MsgKind::OkCancel, "4銘柄を削除しますか？")
        .Expect(MsgKind::Warn, kChangedElsewhereMessage);
    Selection().Routines.DeleteSelectedIssues();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 2u) << "no 処理が終了しました。";
    const std::vector<int64_t> gone(6, 0);
    EXPECT_EQ(RowCounts(ids[0]), gone);
    EXPECT_EQ(RowCounts(ids[1]), gone);
    EXPECT_EQ(RowCounts(ids[3]), fourth);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RowOfIssue(ids[i]), -1) << i;
    EXPECT_NE(RowOfIssue(ids[3]), -1);
    EXPECT_TRUE(MainFrame().isEnabled());
}
