// ctest-labels: datatable issuejobs edges
// The maintenance writes on a full disk under the SQLite catalogs: each failure gives the
// engine's one message, in the error table's words, and the program's own; nothing of the
// write is stored, no catalog stays inside a transaction, and the same write works once there
// is room again.
#include "support/full_disk.h"

#include <QPushButton>
#include <functional>

#include "data_table_fixture.h"
#include "foundation/issue_edit_queue.h"
#include "issue_edit_window_fixture.h"
#include "maintenance/issue_edit_window.h"
#include "platform/file_errors.h"
#include "support/transaction_probe.h"

namespace {

bool AnyInsideTransaction() {
    const DatabaseState& db = Database();
    return InsideTransaction(db.DailyConnection) || InsideTransaction(db.WeeklyConnection) ||
           InsideTransaction(db.MonthlyConnection);
}

class FullDiskDataTable : public DataTableTest {
  protected:
    FullDisk disk_;
};

TEST_P(FullDiskDataTable, ASaveThatMeetsAFullDiskKeepsTheTableOpenAndSavesLater) {
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        TypeValue(window, 1, kDtColVolume, "5000");
        disk_.Fill();
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
            .Expect(MsgKind::Warn, kErrDiskFull)
            .Expect(MsgKind::Warn, kUpdateFailedMessage);
        window.CMD_OK_Click();
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(AnyInsideTransaction());
        EXPECT_EQ(StoredRow(kLongIssue, 20240209)[4], FieldValue{1039.0});

        disk_.Free();
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(sink_.Shown().size(), 4u);
    EXPECT_EQ(StoredRow(kLongIssue, 20240209)[4], FieldValue{5000.0});
}

INSTANTIATE_TEST_SUITE_P(Sqlite, FullDiskDataTable, testing::Values(TestEngine::Sqlite));

// A job or a window's write over the issue list, each on an issue of its own: the boxes the
// user answers before the write, the write itself, and what it would change, read from the
// catalogs.
struct UserWrite {
    const char* Name;
    int Row;
    std::function<void(ScriptedSink&)> Ask;
    std::function<void(int row)> Write;
    std::function<std::string(int row)> Stored;
};

class FullDiskJobs : public IssueAttributes {
  protected:
    static std::string WatchAndName(int row) {
        RecordsetPtr rs =
            Daily("SELECT 注目, 銘柄名 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {IdOfRow(row)});
        return rs->Text(0) + "|" + rs->Text(1);
    }
    static std::string Counts(int row) {
        std::string text;
        for (int64_t count : RowCounts(IdOfRow(row))) text += std::to_string(count) + " ";
        return text;
    }
    // 適用 or OK in the attribute window, with a name typed: a failed write leaves it open.
    static void ApplyAttributes(int row, const char* button) {
        FRM_銘柄修正* window = Open(row, row);
        ASSERT_NE(window, nullptr);
        Type("TXT_銘柄名", "新しい名前");
        Press(button);
        ASSERT_EQ(IssueEditWindow(), window);
        window->reject();
    }
    static void Delete(int) { Selection().Routines.DeleteSelectedIssues(); }

    FullDisk disk_;
};

TEST_P(FullDiskJobs, AFailedWriteGivesTheEnginesMessageAndTheProgramsOwn) {
    const UserWrite writes[] = {
        {"attributes, 適用", 5, [](ScriptedSink&) {},
         [](int row) { ApplyAttributes(row, "CMD_適用"); }, WatchAndName},
        {"attributes, OK", 8, [](ScriptedSink&) {}, [](int row) { ApplyAttributes(row, "CMD_OK"); },
         WatchAndName},
        {"watch numbers", 6,
         [](ScriptedSink& sink) { sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？"); },
         [](int) { RegisterWatchNumber("7"); }, WatchAndName},
        {"deletion", 7,
         [](ScriptedSink& sink) { sink.Expect(MsgKind::OkCancel, "1銘柄を削除しますか？"); },
         Delete, Counts},
    };
    for (const UserWrite& write : writes) {
        SCOPED_TRACE(write.Name);
        SelectRows(write.Row, write.Row);
        const std::string before = write.Stored(write.Row);
        ScriptedSink sink;
        write.Ask(sink);
        sink.Expect(MsgKind::Warn, kErrDiskFull).Expect(MsgKind::Warn, kUpdateFailedMessage);
        disk_.Fill();
        write.Write(write.Row);
        disk_.Free();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_FALSE(AnyInsideTransaction());
        EXPECT_EQ(write.Stored(write.Row), before);
        EXPECT_TRUE(MainFrame().isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, FullDiskJobs, testing::Values(TestEngine::Sqlite));

}  // namespace
