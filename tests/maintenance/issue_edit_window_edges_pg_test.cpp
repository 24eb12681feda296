// ctest-labels: maintenance issueattr edges pg
#include <chrono>
#include <thread>

#include "foundation/postgres_driver.h"
#include "issue_edit_window_edges_cases.h"

INSTANTIATE_TEST_SUITE_P(Postgres, IssueAttributes, testing::Values(TestEngine::Postgres));

// An apply whose COMMIT the server holds past the answer limit.
class HeldApply : public IssueAttributes {
  protected:
    // The COMMIT of the next apply of an attribute row is held for three seconds, then ends
    // as end says: "RETURN NULL;" saves it, a RAISE refuses it.
    static void HoldNextCommit(const char* end) {
        Daily(std::string("CREATE OR REPLACE FUNCTION held_commit() RETURNS trigger LANGUAGE "
                          "plpgsql AS $$ BEGIN PERFORM pg_sleep(3); ") +
              end + " END $$");
        Daily("DROP TRIGGER IF EXISTS held_commit ON TBL銘柄属性");
        Daily(
            "CREATE CONSTRAINT TRIGGER held_commit AFTER UPDATE ON TBL銘柄属性 DEFERRABLE "
            "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION held_commit()");
    }
    // 適用 pressed while the COMMIT is held; returns once the server has ended it, the hold
    // removed.
    static void ApplyHeld(ScriptedSink& sink) {
        const double server = Daily("SELECT pg_backend_pid()")->Number(0);
        PostgresAnswerLimit() = std::chrono::milliseconds(1500);
        sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
        Press("CMD_適用");
        PostgresAnswerLimit() = kPostgresAnswerLimit;
        // The server process ends once it has dealt with the COMMIT.
        for (int wait = 0; wait < 100; ++wait) {
            if (Daily("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {server})->Number(0) ==
                0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Daily("DROP TRIGGER held_commit ON TBL銘柄属性");
    }
};

INSTANTIATE_TEST_SUITE_P(Postgres, HeldApply, testing::Values(TestEngine::Postgres));

// The server holds an apply's COMMIT past the answer limit and then saves it, or refuses
// it. The window cannot tell which: what its own apply would have left counts as what it
// loaded, so the next apply goes in either way and is not taken for another PC's change.
TEST_P(HeldApply, AnApplyWhoseCommitGotNoAnswerCanBeAppliedAgain) {
    const struct {
        const char* what;
        const char* end;  // how the held COMMIT ends on the server
    } cases[] = {{"saved", "RETURN NULL;"}, {"refused", "RAISE EXCEPTION 'refused';"}};
    int row = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = IdOfRow(row);
        HoldNextCommit(c.end);
        ASSERT_NE(Open(row, row), nullptr);
        ++row;
        Type("TXT_メモ", "一度目");
        ScriptedSink sink;
        ApplyHeld(sink);
        Type("TXT_メモ", "二度目");
        SetWatch(true, "9");
        Press("CMD_OK");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(IssueEditWindow(), nullptr);
        EXPECT_EQ(Stored(id)[1], "9");
        EXPECT_EQ(Stored(id)[4], "二度目");
        EXPECT_EQ(FindMemo(id), "二度目");
    }
}

// After such an apply the user puts back what the window loaded: the next apply stores it,
// however the held COMMIT ended, and the window shows it.
TEST_P(HeldApply, TheLoadedTextPutBackAfterAnUnansweredApplyIsStored) {
    const char* const ends[] = {"RETURN NULL;", "RAISE EXCEPTION 'refused';"};
    int row = 5;
    for (const char* end : ends) {
        SCOPED_TRACE(end);
        const std::string id = IdOfRow(row);
        HoldNextCommit(end);
        ASSERT_NE(Open(row, row), nullptr);
        ++row;
        const std::string memo = TextOf("TXT_メモ");
        const std::string watch = Stored(id)[1];
        Type("TXT_メモ", "一度目");
        SetWatch(true, "9");
        ScriptedSink sink;
        ApplyHeld(sink);
        Type("TXT_メモ", memo);
        SetWatch(watch != "0", watch == "0" ? "" : watch);
        Press("CMD_適用");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Stored(id)[4], memo);
        EXPECT_EQ(FindMemo(id), memo);
        EXPECT_EQ(Stored(id)[1], watch);
        EXPECT_EQ(TextOf("TXT_メモ"), memo);
        Press("CMD_cancel");
    }
}
