#pragma once
// The issue attribute window at its edges, run on SQLite and on PostgreSQL.
#include "foundation/error_texts.h"
#include "issue_edit_window_fixture.h"

// An empty watch number with its tick on is one failure of each apply: one message, and
// the row and the store both say "no watch number".
TEST_P(IssueAttributes, AnEmptyWatchNumberIsOneMessageForEachApply) {
    ASSERT_NE(Open(5, 5), nullptr);
    const std::string id = "1301211";
    for (const char* button : {"CMD_適用", "CMD_OK"}) {
        SCOPED_TRACE(button);
        ScriptedSink sink;
        SetWatch(true, "");
        sink.Expect(MsgKind::Warn, kErrTypeMismatch);
        Press(button);
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
        EXPECT_EQ(Stored(id)[1], "0");
        EXPECT_EQ(FindChuumoku(id), "");
    }
    EXPECT_EQ(IssueEditWindow(), nullptr) << "OK closed the window";
}
