// ctest-labels: maintenance issueattr edges pg
#include <memory>

#include "foundation/postgres_driver.h"
#include "foundation/startup.h"
#include "foundation/text_stores.h"
#include "issue_edit_window_edges_cases.h"
#include "support/held_commit.h"
#include "support/line_relay.h"
#include "support/store_files.h"

INSTANTIATE_TEST_SUITE_P(Postgres, IssueAttributes, testing::Values(TestEngine::Postgres));

// An apply whose COMMIT the server holds past the answer limit.
class HeldApply : public IssueAttributes {
  protected:
    // The hold of the next apply's COMMIT: its write of the attribute row holds it.
    static std::unique_ptr<HeldCommit> HoldNextCommit(HeldEnd end, HeldFor length) {
        return std::make_unique<HeldCommit>(Database().DailyConnection, "TBL銘柄属性", "UPDATE",
                                            end, length);
    }
    // 適用 pressed while the COMMIT is held past the program's wait for it; returns once the
    // server has ended it, the hold removed.
    static void ApplyHeld(ScriptedSink& sink, HeldCommit& held) {
        sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
        held.Act([] { Press("CMD_適用"); });
        held.End();
    }
    // The issue of a row opened in the window, as the catalog and the stores held it, with a
    // memo and the watch number 33 typed for the apply to come; an empty Id when the window did
    // not open.
    struct Edit {
        std::string Id;
        std::vector<std::string> Stored;
        std::string Memo;
        std::string Watch;
    };
    static Edit OpenAndEdit(int row, const char* memo) {
        const std::string id = IdOfRow(row);
        if (!Open(row, row)) return {};
        Edit edit{id, Stored(id), FindMemo(id), FindChuumoku(id)};
        Type("TXT_メモ", memo);
        SetWatch(true, "33");
        return edit;
    }
    // Once the window has closed: the catalog, the memo and watch stores with their files and the
    // list hold what was typed when the apply was saved, and what they held before otherwise.
    void ExpectStoredEnd(const Edit& edit, const char* memo, bool saved) {
        EXPECT_EQ(Stored(edit.Id)[4], saved ? memo : edit.Stored[4]);
        EXPECT_EQ(Stored(edit.Id)[1], saved ? "33" : edit.Stored[1]);
        EXPECT_EQ(FindMemo(edit.Id), saved ? memo : edit.Memo);
        EXPECT_EQ(FindChuumoku(edit.Id), saved ? "33" : edit.Watch);
        EXPECT_EQ(Grid().TextMatrix(RowOfIssue(edit.Id), 3), saved ? "33" : edit.Watch);
        const KeptByIssue rows = RowsKept(market_->Prefix());
        EXPECT_EQ(Differences(StoresKept(rows), rows), "");
    }
};

INSTANTIATE_TEST_SUITE_P(Postgres, HeldApply, testing::Values(TestEngine::Postgres));

// The server holds an apply's COMMIT past the answer limit and then saves it, or refuses
// it. The window cannot tell which: what its own apply would have left counts as what it
// loaded, so the next apply goes in either way and is not taken for another PC's change.
TEST_P(HeldApply, AnApplyWhoseCommitGotNoAnswerCanBeAppliedAgain) {
    const struct {
        const char* what;
        HeldEnd end;  // how the held COMMIT ends on the server
    } cases[] = {{"saved", HeldEnd::Saved}, {"refused", HeldEnd::Refused}};
    int row = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = IdOfRow(row);
        ASSERT_NE(Open(row, row), nullptr);
        ++row;
        Type("TXT_メモ", "一度目");
        ScriptedSink sink;
        ApplyHeld(sink, *HoldNextCommit(c.end, HeldFor::Long));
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
    const HeldEnd ends[] = {HeldEnd::Saved, HeldEnd::Refused};
    int row = 5;
    for (const HeldEnd end : ends) {
        SCOPED_TRACE(end == HeldEnd::Saved ? "saved" : "refused");
        const std::string id = IdOfRow(row);
        ASSERT_NE(Open(row, row), nullptr);
        ++row;
        const std::string memo = TextOf("TXT_メモ");
        const std::string watch = Stored(id)[1];
        Type("TXT_メモ", "一度目");
        SetWatch(true, "9");
        ScriptedSink sink;
        ApplyHeld(sink, *HoldNextCommit(end, HeldFor::Long));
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

// 適用 or OK whose COMMIT the server holds past the answer limit. Once the window knows the
// apply was saved, at once or when it closes, the memo and watch stores and the list follow it
// as after any apply, without a word; refused, it is a failure told as one, and nothing of it
// counts anywhere.
TEST_P(HeldApply, TheStoresFollowAHeldApplyOnceItIsKnownToBeSaved) {
    const char* const buttons[] = {"CMD_適用", "CMD_OK"};
    int row = 5;
    for (const HeldCase& held : kHeldCases) {
        for (const char* button : buttons) {
            SCOPED_TRACE(std::string(held.What) + ", " + button);
            const bool saved = held.End == HeldEnd::Saved;
            const bool settled = held.For == HeldFor::Briefly;
            const Edit edit = OpenAndEdit(row++, "保留の後");
            ASSERT_FALSE(edit.Id.empty());
            ScriptedSink sink;
            if (!settled)
                sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
            else if (!saved)
                sink.Expect(MsgKind::Warn, kPostgresNoAnswerMessage)
                    .Expect(MsgKind::Warn, kUpdateFailedMessage);
            const std::unique_ptr<HeldCommit> hold = HoldNextCommit(held.End, held.For);
            hold->Act([&] { Press(button); });
            EXPECT_TRUE(sink.AllShown());
            const bool closed = std::string(button) == "CMD_OK" && settled && saved;
            EXPECT_EQ(IssueEditWindow() == nullptr, closed);
            if (settled) {
                EXPECT_EQ(FindMemo(edit.Id), saved ? "保留の後" : edit.Memo);
            }
            hold->End();
            if (!closed) Press("CMD_cancel");
            EXPECT_EQ(IssueEditWindow(), nullptr);
            EXPECT_EQ(sink.Shown().size(), settled && saved ? 0u : settled ? 2u : 1u);
            ExpectStoredEnd(edit, "保留の後", saved);
        }
    }
}

// The server goes away while an apply waits at its first statement or at its COMMIT: stopped,
// or the session ended by an administrator. The loss is told once, in the program's words, and
// the apply failed as any other; a COMMIT that the stopped server cannot be asked about is told
// once as not known. Once the server is back, the same 適用 stores the memo, and the store
// follows.
TEST_P(HeldApply, AnApplyThatLosesItsServerIsToldOnceAndMadeAgain) {
    int row = 5;
    for (const LossCase& loss : kLossCases) {
        SCOPED_TRACE(loss.What);
        const std::string id = IdOfRow(row);
        ASSERT_NE(Open(row, row), nullptr);
        ++row;
        const std::string memo = FindMemo(id);
        Type("TXT_メモ", "失われた後");
        ScriptedSink sink;
        const size_t told = ExpectLossTold(sink, loss);
        {
            HeldCommit hold(Database().DailyConnection, "TBL銘柄属性", "UPDATE", loss);
            hold.Act([] { Press("CMD_適用"); });
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), told);
        }
        EXPECT_NE(Stored(id)[4], "失われた後");
        EXPECT_EQ(FindMemo(id), memo);
        Press("CMD_適用");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Stored(id)[4], "失われた後");
        EXPECT_EQ(FindMemo(id), "失われた後");
        Press("CMD_cancel");
        EXPECT_EQ(IssueEditWindow(), nullptr);
    }
}

// 閉じる while the server still runs the COMMIT of an apply whose end the window could not
// learn: the window closes without a word, and the apply stays kept. Once the server has saved
// it, the next write of the daily catalog, a watch-number job on another issue, or the sign-out
// brings the memo and the watch number to the stores and the list, as after any apply.
TEST_P(HeldApply, AnApplyStillRunningWhenTheWindowClosesIsKeptUntilKnown) {
    const bool signOut[] = {false, true};
    int row = 5;
    for (const bool atSignOut : signOut) {
        SCOPED_TRACE(atSignOut ? "at sign-out" : "at the next write");
        const std::string id = IdOfRow(row);
        const std::string other = IdOfRow(row + 1);
        row += 2;
        const std::string memo = FindMemo(id);
        ASSERT_NE(Open(RowOfIssue(id), RowOfIssue(id)), nullptr);
        Type("TXT_メモ", "閉じた後");
        SetWatch(true, "33");
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
        const std::unique_ptr<HeldCommit> hold = HoldNextCommit(HeldEnd::Saved, HeldFor::Long);
        hold->Act([] {
            Press("CMD_適用");
            Press("CMD_cancel");
        });
        EXPECT_EQ(IssueEditWindow(), nullptr);
        EXPECT_EQ(FindMemo(id), memo) << "not yet known";
        hold->End();
        ASSERT_EQ(Stored(id)[4], "閉じた後");
        if (atSignOut) {
            Shutdown();
            EXPECT_TRUE(sink.AllShown());
            TextStores().MemoText = GetMemo();
            TextStores().ChuumokuText = GetChuumoku();
            EXPECT_EQ(FindMemo(id), "閉じた後");
            EXPECT_EQ(FindChuumoku(id), "33");
            return;
        }
        WatchJobDone(sink, other, "2");
        EXPECT_EQ(FindMemo(id), "閉じた後");
        EXPECT_EQ(FindChuumoku(id), "33");
        EXPECT_EQ(Grid().TextMatrix(RowOfIssue(id), 3), "33");
    }
}

// While the server still runs the COMMIT of an unsure apply, another write of the same issue,
// from another window, waits for it and says so; once it is known, the write goes in.
TEST_P(HeldApply, AWriteOfAnIssueWaitsWhileItsUnsureApplyIsNotKnown) {
    const std::string id = IdOfRow(5);
    ASSERT_NE(Open(5, 5), nullptr);
    Type("TXT_メモ", "一度目");
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
    const std::unique_ptr<HeldCommit> hold = HoldNextCommit(HeldEnd::Saved, HeldFor::Long);
    hold->Act([] { Press("CMD_適用"); });
    Press("CMD_cancel");
    SelectRows(5, 5);
    sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？")
        .Expect(MsgKind::Warn, kUnsureWriteMessage);
    RegisterWatchNumber("7");
    EXPECT_TRUE(sink.AllShown());
    hold->End();
    EXPECT_NE(Stored(id)[1], "7");
    WatchJobDone(sink, id, "7");
    EXPECT_EQ(Stored(id)[1], "7");
    EXPECT_EQ(Stored(id)[4], "一度目");
    EXPECT_EQ(FindMemo(id), "一度目");
    EXPECT_EQ(FindChuumoku(id), "7");
}

// 適用, then 閉じる, or OK, on a network that fails the apply (through LineRelay): silent from the
// session check beside its first statement, or at its COMMIT, silent or cut, or down before it
// starts. Each is told once, in the program's words, saying what happened. An apply the server
// is known to have saved counts at once, without a word; one whose end is not known yet is
// asked after again as the window closes, once the network is back, and found saved: the memo
// and watch stores and the list follow it.
TEST_P(HeldApply, AnApplyOnAFailingNetworkIsToldOnceAndTheStoresFollowItsStoredEnd) {
    RelayedNetwork network;
    ASSERT_TRUE(network.Ready());
    const char* const buttons[] = {"CMD_適用", "CMD_OK"};
    int row = 5;
    for (const LineCase& line : kLineCases) {
        for (const char* button : buttons) {
            SCOPED_TRACE(std::string(line.What) + ", " + button);
            const Edit edit = OpenAndEdit(row++, "回線の後");
            ASSERT_FALSE(edit.Id.empty());
            ScriptedSink sink;
            const size_t told = ExpectLineTold(sink, line, {kUpdateFailedMessage});
            network.Strike(line);
            Press(button);
            EXPECT_TRUE(sink.AllShown());
            EXPECT_EQ(sink.Shown().size(), told);
            network.Restore();
            const bool closed = std::string(button) == "CMD_OK" && line.KnownAtOnce();
            EXPECT_EQ(IssueEditWindow() == nullptr, closed);
            if (!closed) Press("CMD_cancel");
            EXPECT_EQ(IssueEditWindow(), nullptr);
            EXPECT_TRUE(Database().UnsureCommits.empty());
            ExpectStoredEnd(edit, "回線の後", line.Saved());
        }
    }
}

// The sign-out while an apply's end is still not known, its COMMIT's line cut and the network
// refusing new lines: memo.ini and chuumoku.ini are written without it, and the sign-out's one
// message names it and says that those stores may lack it.
TEST_P(HeldApply, TheSignOutNamesAnApplyWhoseEndIsStillNotKnown) {
    RelayedNetwork network;
    ASSERT_TRUE(network.Ready());
    const std::string id = IdOfRow(15);
    const std::string memo = FindMemo(id);
    ASSERT_NE(Open(15, 15), nullptr);
    Type("TXT_メモ", "終了時に不明");
    ScriptedSink sink;
    sink.Expect(MsgKind::Warn, kPostgresCommitLostMessage);
    network.Relay().At("COMMIT", LineFault::CutAndDown);
    Press("CMD_適用");
    Press("CMD_cancel");
    EXPECT_TRUE(sink.AllShown());
    sink.Expect(MsgKind::Warn,
                "次の更新は、データベースに保存されたかどうか分かりません。\r\n・銘柄修正（" + id +
                    "）\r\nメモ（memo.ini）と注目（chuumoku.ini）には、これらの更新が含まれていない"
                    "ことがあります。");
    Shutdown();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(sink.Shown().size(), 2u);
    EXPECT_EQ(FindIssueValue(GetMemo(), id), memo);
}
