#pragma once
// A save of the line and barrier panel stores the chart's lines and barriers together, in one
// transaction: a write of either that fails leaves both as stored before. Run on SQLite and on
// PostgreSQL.
#include "foundation/issue_edit_queue.h"
#include "views/line_panel_fixture.h"

class LineSaveWhole : public LinePanelFixture, public testing::WithParamInterface<TestEngine> {
  protected:
    LineSaveWhole() : LinePanelFixture(GetParam()) {}

    bool OnServer() const { return GetParam() == TestEngine::Postgres; }
    // The user's rows of the issue in a table.
    int64_t RowsOf(const char* table) {
        return static_cast<int64_t>(
            Run(std::string("SELECT COUNT(*) FROM ") + table + " WHERE 銘柄ID = ? AND user_id = ?",
                {IssueId(), int64_t{Signin().UserRowId}})
                ->Number(0));
    }
    // A new line, then a new barrier, on the open chart, the panel left open.
    void DrawLineAndBarrier() {
        Press(18);
        Click(Record().Count - 5);
        Opt("OPT_関門").click();
        EnterBarrier();
        ASSERT_TRUE(Shapes().SHP_関門10[1].Visible);
    }
    // The engine refuses every row inserted into the table, until Accept.
    void Refuse(const char* table) {
        if (OnServer()) {
            Run("CREATE OR REPLACE FUNCTION refuse_save() RETURNS trigger AS $$ BEGIN RAISE "
                "EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
            Run(std::string("CREATE TRIGGER refuse_save BEFORE INSERT ON ") + table +
                " FOR EACH ROW EXECUTE FUNCTION refuse_save()");
            return;
        }
        Run(std::string("CREATE TRIGGER refuse_save BEFORE INSERT ON ") + table +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    void Accept(const char* table) {
        Run(std::string("DROP TRIGGER refuse_save") +
            (OnServer() ? std::string(" ON ") + table : ""));
    }
};

// The lines are written first: a refused barrier takes them back with it, and a refused line
// keeps the barriers from being written. Either way the panel stays open with the edit, and the
// next save stores both.
TEST_P(LineSaveWhole, ALineAndABarrierAreStoredTogetherOrNotAtAll) {
    Open(5);
    const int64_t lines = RowsOf("TBL斜線");
    const int64_t barriers = RowsOf("TBL関門");
    DrawLineAndBarrier();
    for (const char* refused : {"TBL関門", "TBL斜線"}) {
        SCOPED_TRACE(refused);
        Refuse(refused);
        sink.Expect(MsgKind::Warn).Expect(MsgKind::Warn, kUpdateFailedMessage);
        EditPanel().Button("CMD_OK")->click();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_NE(sink.Shown().at(sink.Shown().size() - 2).second.find("refused"),
                  std::string::npos);
        EXPECT_EQ(RowsOf("TBL斜線"), lines);
        EXPECT_EQ(RowsOf("TBL関門"), barriers);
        EXPECT_TRUE(ShasenKanmonEditing());
        Accept(refused);
    }
    EditPanel().Button("CMD_OK")->click();
    EXPECT_EQ(sink.Shown().size(), 4u);
    EXPECT_FALSE(ShasenKanmonEditing());
    EXPECT_EQ(RowsOf("TBL斜線"), lines + 1);
    EXPECT_EQ(RowsOf("TBL関門"), barriers + 1);
}
