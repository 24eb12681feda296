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
