// ctest-labels: lineedit charts edges pg
#include "foundation/postgres_driver.h"
#include "line_save_whole_cases.h"
#include "support/held_commit.h"

INSTANTIATE_TEST_SUITE_P(Postgres, LineSaveWhole, testing::Values(TestEngine::Postgres));

// The number of lines the chart holds.
static int LinesShown(const SeriesRecord& record) {
    int count = 0;
    for (const ShasenRec& slot : record.ShasenSlots) count += slot.UpperLeftIndex >= 0;
    return count;
}

// A save whose COMMIT the server holds past the answer limit, which only a server does. Known
// saved, it is a save as any other: the edit ends, with no word. Refused, it is a failure told
// as one, the edit kept. Not known, the user is told so once and the edit stays; when it is
// closed instead of saved again, the chart shows what is stored, however the COMMIT ended.
TEST_P(LineSaveWhole, ASaveWhoseCommitWasHeldEndsAsTheServerEndedIt) {
    Open(5);
    for (const HeldCase& held : kHeldCases) {
        SCOPED_TRACE(held.What);
        const bool saved = held.End == HeldEnd::Saved;
        const bool settled = held.For == HeldFor::Briefly;
        Run("DELETE FROM TBL斜線 WHERE 銘柄ID = ?", {IssueId()});
        Press(5);
        ASSERT_EQ(LinesShown(Record()), 0);
        Press(18);
        Click(Record().Count - 5);
        if (!settled)
            sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
        else if (!saved)
            sink.Expect(MsgKind::Warn, kPostgresNoAnswerMessage)
                .Expect(MsgKind::Warn, kUpdateFailedMessage);
        {
            HeldCommit hold(Database().DailyConnection, "TBL斜線", "INSERT", held);
            hold.Act([&] { EditPanel().Button("CMD_OK")->click(); });
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(ShasenKanmonEditing(), !(settled && saved));
        }
        if (ShasenKanmonEditing()) EditPanel().Button("CMD_cancel")->click();
        EXPECT_FALSE(ShasenKanmonEditing());
        EXPECT_EQ(RowsOf("TBL斜線"), saved ? 1 : 0);
        EXPECT_EQ(LinesShown(Record()), saved ? 1 : 0);
    }
}

// The server goes away while a save waits at its first statement or at its COMMIT: stopped, or
// the session ended by an administrator. The loss is told once, in the program's words, and the
// save failed as any other, the edit kept; a COMMIT that the stopped server cannot be asked
// about is told once as not known. Once the server is back, the same OK stores the line and
// ends the edit.
TEST_P(LineSaveWhole, ASaveThatLosesItsServerIsToldOnceAndMadeAgain) {
    Open(5);
    for (const LossCase& loss : kLossCases) {
        SCOPED_TRACE(loss.What);
        Run("DELETE FROM TBL斜線 WHERE 銘柄ID = ?", {IssueId()});
        Press(5);
        ASSERT_EQ(LinesShown(Record()), 0);
        Press(18);
        Click(Record().Count - 5);
        const size_t before = sink.Shown().size();
        const size_t told = ExpectLossTold(sink, loss);
        {
            HeldCommit hold(Database().DailyConnection,
                            loss.At == HeldAt::Commit ? "TBL斜線" : "TBL銘柄属性",
                            loss.At == HeldAt::Commit ? "INSERT" : "UPDATE", loss);
            hold.Act([&] { EditPanel().Button("CMD_OK")->click(); });
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size() - before, told);
            EXPECT_TRUE(ShasenKanmonEditing());
        }
        EXPECT_EQ(RowsOf("TBL斜線"), 0);
        EditPanel().Button("CMD_OK")->click();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_FALSE(ShasenKanmonEditing());
        EXPECT_EQ(RowsOf("TBL斜線"), 1);
        EXPECT_EQ(LinesShown(Record()), 1);
    }
}

// A weekly judgement line whose save's COMMIT the server holds past the program's wait, and the
// edit ended without another save: once the server has saved it, the next write of the daily
// catalog, from any window, brings the list's mark and the issue's row to it, as after any
// save.
TEST_P(LineSaveWhole, AnUnsureJudgementLineMarksTheListOnceKnownSaved) {
    Open(kViewWeekly);
    Press(18);
    Opt("OPT_判定").click();
    Click(Record().Count - 3);
    ASSERT_EQ(SelectionWindow().Grid().TextMatrix(1, kShasenMarkGridColumn), "");
    sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
    {
        HeldCommit hold(Database().DailyConnection, "TBL斜線", "INSERT", HeldEnd::Saved,
                        HeldFor::Long);
        hold.Act([&] { EditPanel().Button("CMD_OK")->click(); });
        EXPECT_TRUE(sink.AllShown());
        EditPanel().Button("CMD_cancel")->click();
        EXPECT_FALSE(ShasenKanmonEditing());
    }
    ASSERT_EQ(RowsOf("TBL斜線"), 1);
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(1, kShasenMarkGridColumn), "");
    {
        TransactionGuard next(Database().DailyConnection);
        ASSERT_TRUE(next.IsOpen());
        EXPECT_TRUE(next.Commit());
    }
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(1, kShasenMarkGridColumn), "○");
    EXPECT_EQ(Run("SELECT 斜線W FROM TBL銘柄属性 WHERE 銘柄ID = ?", {IssueId()})->Number(0), 1);
}
