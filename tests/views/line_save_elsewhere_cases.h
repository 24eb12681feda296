#pragma once
// A line and a barrier saved on an issue that another PC deleted while its chart was open,
// run on SQLite and on PostgreSQL: the other PC's deletion goes through a connection of its
// own.
#include "foundation/issue_edit_queue.h"
#include "support/other_pc.h"
#include "views/line_panel_fixture.h"

class LineSaveElsewhere : public LinePanelFixture, public testing::WithParamInterface<TestEngine> {
  protected:
    LineSaveElsewhere() : LinePanelFixture(GetParam()) {}

    // The issue's rows in a table, of every user.
    int64_t RowsOf(const char* table, const std::string& issueId) {
        return static_cast<int64_t>(
            Run(std::string("SELECT COUNT(*) FROM ") + table + " WHERE 銘柄ID = ?", {issueId})
                ->Number(0));
    }
};

TEST_P(LineSaveElsewhere, ALineAndABarrierOfAnIssueAnotherPcDeletedAreNotStored) {
    Open(5);
    const std::string id = IssueId();
    window->MenuItem("MNU_斜線")->trigger();
    Click(Record().Count - 5);
    Opt("OPT_関門").click();
    EnterBarrier();
    ASSERT_TRUE(Shapes().SHP_関門10[1].Visible);

    std::string error;
    ASSERT_TRUE(RunOnOtherPc(Database().DailyConnection, "DELETE FROM TBL銘柄属性 WHERE 銘柄ID = ?",
                             {id}, error))
        << error;
    sink.Expect(MsgKind::Warn, kChangedElsewhereMessage);
    EditPanel().Button("CMD_OK")->click();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(RowsOf("TBL斜線", id), 0);
    EXPECT_EQ(RowsOf("TBL関門", id), 0);
    // The chart shows what is stored, and the edit is over.
    EXPECT_FALSE(ShasenKanmonEditing());
    EXPECT_FALSE(Shapes().LIN_斜線T10[3].Visible);
    EXPECT_FALSE(Shapes().SHP_関門10[1].Visible);
}
