#pragma once
// A write of 適用 or of the watch-number job that the engine refuses, on SQLite and on
// PostgreSQL: the engine's one message, then the program's own, and nothing stored.
#include "foundation/issue_edit_queue.h"
#include "issue_edit_window_fixture.h"
#include "support/transaction_probe.h"

class RefusedWrite : public IssueAttributes {
  protected:
    bool OnServer() const { return GetParam() == TestEngine::Postgres; }
    // A trigger on the attribute row's update of the issue: its body runs for each row.
    void OnUpdateOf(const char* name, const std::string& issueId, const char* column,
                    const std::string& body) {
        if (OnServer()) {
            Daily(std::string("CREATE OR REPLACE FUNCTION ") + name +
                  "() RETURNS trigger AS $$ BEGIN " + body +
                  "; RETURN NEW; END $$ LANGUAGE plpgsql");
            Daily(std::string("CREATE TRIGGER ") + name + " AFTER UPDATE OF " + column +
                  " ON TBL銘柄属性 FOR EACH ROW WHEN (NEW.銘柄ID = '" + issueId +
                  "') EXECUTE FUNCTION " + name + "()");
            return;
        }
        Daily(std::string("CREATE TRIGGER ") + name + " AFTER UPDATE OF " + column +
              " ON TBL銘柄属性 WHEN NEW.銘柄ID = '" + issueId + "' BEGIN " + body + "; END");
    }
    std::string Refusal() const {
        return OnServer() ? "RAISE EXCEPTION 'refused'" : "SELECT RAISE(ABORT, 'refused')";
    }
    static std::string WatchOf(const std::string& issueId) {
        return Daily("SELECT 注目 FROM TBL銘柄属性 WHERE 銘柄ID = ?", {issueId})->Text(0);
    }
};

TEST_P(RefusedWrite, ARefusedApplyGivesTheEnginesMessageAndTheProgramsOwn) {
    FRM_銘柄修正* window = Open(5, 5);
    ASSERT_NE(window, nullptr);
    const std::string id = IdOfRow(5);
    OnUpdateOf("refuse_name", id, "銘柄名", Refusal());
    Type("TXT_銘柄名", "新しい名前");
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn).Expect(MsgKind::Warn, kUpdateFailedMessage);
    Press("CMD_OK");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_NE(sink.Shown().front().second.find("refused"), std::string::npos);
    EXPECT_EQ(IssueEditWindow(), window) << "the window stays open";
    EXPECT_NE(Stored(id).at(0), "新しい名前");
    window->reject();
}

// The watch number's commit fails (a deferred key broken by the update): the job ends with
// the engine's message and the program's own, the number not stored.
TEST_P(RefusedWrite, AWatchNumberWhoseCommitFailsGivesTheProgramsOwnMessage) {
    SelectRows(6, 6);
    const std::string id = IdOfRow(6);
    const std::string before = WatchOf(id);
    MakeCommitBreakable(Database().DailyConnection);
    OnUpdateOf("break_commit", id, "注目", BreakAtCommitStatement());
    ScriptedSink sink;
    sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？")
        .Expect(MsgKind::Warn)
        .Expect(MsgKind::Warn, kUpdateFailedMessage);
    RegisterWatchNumber("7");
    EXPECT_TRUE(sink.AllShown());
    EXPECT_FALSE(InsideTransaction(Database().DailyConnection));
    EXPECT_EQ(WatchOf(id), before);
}
