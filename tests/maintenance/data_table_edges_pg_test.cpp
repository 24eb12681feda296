// ctest-labels: datatable edges pg
// The data table at the edges of what it stores, on PostgreSQL; and a save whose COMMIT got
// no answer, which only a server gives (a SQLite COMMIT always says how it ended).
#include "data_table_edges_cases.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/postgres_driver.h"
#include "support/held_commit.h"
#include "support/line_relay.h"

INSTANTIATE_TEST_SUITE_P(Postgres, DataTableTest, testing::Values(TestEngine::Postgres));

namespace {

// OK pressed while the server holds the save's COMMIT past the answer limit and past the
// program's wait for it: the save cannot tell how it ended, and says so once.
void SaveWithHeldCommit(FRM_データ表& window, ScriptedSink& sink, const HeldCommit& held) {
    sink.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
        .Expect(MsgKind::Warn, kPostgresCommitUnknownMessage);
    held.Act([&] { window.CMD_OK_Click(); });
    EXPECT_TRUE(sink.AllShown());
    ASSERT_TRUE(window.isVisible());
}

// The stored rows of an issue, newest first: 日付, 始値, 高値, 安値, 終値, 出来高.
std::vector<std::vector<FieldValue>> StoredRowsOf(const std::string& id) {
    std::string text =
        "SELECT 日付,始値,高値,安値,終値,出来高 FROM TBL日次 WHERE 銘柄ID = ? ORDER BY 日付 DESC";
    RecordsetPtr rs;
    EXPECT_TRUE(ExecuteSql(Database().DailyConnection, text, rs, {id}));
    std::vector<std::vector<FieldValue>> rows;
    for (int r = 0; rs && r < rs->RecordCount(); ++r) {
        std::vector<FieldValue>& row = rows.emplace_back();
        for (FieldValue value : rs->Row(r)) {
            if (!IsNull(value)) value = FieldNumber(value);
            row.push_back(std::move(value));
        }
    }
    return rows;
}

// The rows the window shows, in the same form.
std::vector<std::vector<FieldValue>> ShownRows(const FRM_データ表& window) {
    std::vector<std::vector<FieldValue>> rows;
    for (int r = 1; r <= window.Rows().Count(); ++r) {
        const DailyRow& shown = window.Rows().Row(r);
        std::vector<FieldValue> row(1 + shown.Values.size());
        row[0] = double(shown.Date);
        for (size_t v = 0; v < shown.Values.size(); ++v) row[v + 1] = shown.Values[v].Bound();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// The server holds the save's COMMIT past the answer limit and then saves it, or refuses it.
// Either way the window's next save stores the rows it shows.
TEST_P(DataTableTest, ASaveWhoseCommitGotNoAnswerCanBeSavedAgain) {
    const struct {
        const char* what;
        HeldEnd end;  // how the held COMMIT ends on the server
        int storedAfter;
    } cases[] = {{"saved", HeldEnd::Saved, 2}, {"refused", HeldEnd::Refused, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run("DELETE FROM TBL日次 WHERE 銘柄ID = ? AND 日付 > 20240105",
            {std::string(kOneRowIssue)});
        HeldCommit held(Database().DailyConnection, "TBL日次", "INSERT", c.end, HeldFor::Long);
        WithIssueTable(kOneRowIssue, [&](FRM_データ表& window) {
            window.CMD_Add_Click();
            TypeValue(window, 1, kDtColClose, "530");
            SaveWithHeldCommit(window, sink_, held);
            held.End();
            EXPECT_EQ(StoredCount(kOneRowIssue), c.storedAfter);
            TypeValue(window, 1, kDtColClose, "540");
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(StoredRow(kOneRowIssue, 20240106).at(3), FieldValue{540.0});
        EXPECT_EQ(StoredSummary(kOneRowIssue),
                  (std::vector<FieldValue>{20240106.0, 540.0, 30.0, 1.0}));
    }
}

// After a save that added a row and whose COMMIT got no answer, whatever the user does
// before the next save, that save stores exactly the rows the window shows, however the
// COMMIT ended. A row another PC changed or stored in between gets the answer any save gives
// it: nothing of the save is stored, and the rows are read again.
TEST_P(DataTableTest, TheSaveAfterAnUnansweredCommitStoresWhatTheWindowShows) {
    const std::string id = kOneRowIssue;
    const struct {
        const char* what;
        std::function<void(FRM_データ表&)> user;
    } actions[] = {
        {"the new row deleted", [](FRM_データ表& w) { w.DeleteRows(1, 1); }},
        {"the new row re-dated",
         [&](FRM_データ表& w) {
             sink_.Expect(MsgKind::OkCancel, kDtRedateQuestion, kAnswerOk);
             PickDate(w, 1, QDate(2024, 1, 8));
         }},
        {"the new row changed", [](FRM_データ表& w) { TypeValue(w, 1, kDtColClose, "540"); }},
        {"an older row deleted", [](FRM_データ表& w) { w.DeleteRows(2, 2); }},
        {"another row added",
         [](FRM_データ表& w) {
             w.CMD_Add_Click();
             TypeValue(w, 1, kDtColClose, "550");
         }},
    };
    const struct {
        const char* what;
        bool committed;
        std::function<void(OtherPc&)> other;
        std::function<void(FRM_データ表&)> user;
        int storedCount;
    } others[] = {
        {"another PC deleted the new row", true, [&](OtherPc& pc) { pc.DeleteRow(id, 20240106); },
         [](FRM_データ表& w) { TypeValue(w, 1, kDtColClose, "540"); }, 1},
        {"another PC changed the new row", true,
         [&](OtherPc& pc) { pc.SetClose(id, 20240106, 535); },
         [](FRM_データ表& w) { w.DeleteRows(1, 1); }, 2},
        {"another PC stored the new row's date", false,
         [&](OtherPc& pc) {
             pc.Run(
                 "INSERT INTO TBL日次 (銘柄ID,日付,始値,高値,安値,終値,出来高) VALUES "
                 "(?, 20240106, 1, 1, 1, 1, 1)",
                 {id});
         },
         [](FRM_データ表& w) { TypeValue(w, 1, kDtColClose, "540"); }, 2},
    };
    const auto reset = [&] {
        Run("DELETE FROM TBL日次 WHERE 銘柄ID = ?", {id});
        InsertDaily(id, 20240105, {500.0, 520.0, 480.0, 510.0, 100.0});
    };
    // The first save adds the row 2024/01/06, close 530; the server holds its COMMIT.
    const auto firstSave = [&](FRM_データ表& window, bool committed) {
        HeldCommit held(Database().DailyConnection, "TBL日次", "INSERT",
                        committed ? HeldEnd::Saved : HeldEnd::Refused, HeldFor::Long);
        window.CMD_Add_Click();
        TypeValue(window, 1, kDtColClose, "530");
        SaveWithHeldCommit(window, sink_, held);
        held.End();
        ASSERT_EQ(StoredCount(id), committed ? 2 : 1);
    };
    for (const bool committed : {true, false}) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(action.what) + (committed ? ", committed" : ", refused"));
            reset();
            std::vector<std::vector<FieldValue>> shown;
            WithIssueTable(id, [&](FRM_データ表& window) {
                firstSave(window, committed);
                action.user(window);
                shown = ShownRows(window);
                sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
                window.CMD_OK_Click();
                EXPECT_FALSE(window.isVisible());
            });
            EXPECT_TRUE(sink_.AllShown());
            EXPECT_EQ(StoredRowsOf(id), shown);
            EXPECT_EQ(StoredSummary(id).at(0), shown.at(0).at(0));
            EXPECT_EQ(StoredSummary(id).at(1), shown.at(0).at(4));
        }
    }
    for (const auto& c : others) {
        SCOPED_TRACE(c.what);
        reset();
        WithIssueTable(id, [&](FRM_データ表& window) {
            firstSave(window, c.committed);
            OtherPc pc;
            c.other(pc);
            const std::vector<std::vector<FieldValue>> before = StoredRowsOf(id);
            c.user(window);
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
                .Expect(MsgKind::Warn, kDtChangedElsewhere);
            window.CMD_OK_Click();
            EXPECT_TRUE(sink_.AllShown());
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(StoredRowsOf(id), before) << "nothing of the save is stored";
            EXPECT_EQ(ShownRows(window), before) << "the rows are read again";
        });
        EXPECT_EQ(StoredCount(id), c.storedCount);
    }
}

// Saved again while the server still holds the first COMMIT: the save cannot yet know what
// is stored, says so, and writes nothing; once the server has ended it, the next save works.
// The test lets the COMMIT go, however loaded the machine is.
TEST_P(DataTableTest, ASaveWhileTheUnansweredCommitRunsWaitsForIt) {
    const std::string id = kOneRowIssue;
    HeldCommit held(Database().DailyConnection, "TBL日次", "INSERT", HeldEnd::Saved, HeldFor::Long);
    WithIssueTable(id, [&](FRM_データ表& window) {
        window.CMD_Add_Click();
        TypeValue(window, 1, kDtColClose, "530");
        SaveWithHeldCommit(window, sink_, held);
        window.DeleteRows(1, 1);
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
            .Expect(MsgKind::Warn, kDtSaveUnsure);
        window.CMD_OK_Click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(StoredCount(id), 1) << "the first COMMIT still runs";
        held.End();
        ASSERT_EQ(StoredCount(id), 2) << "the held COMMIT saved the row";
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(StoredCount(id), 1);
    EXPECT_TRUE(StoredRow(id, 20240106).empty());
}

// The list follows the rows a save whose COMMIT got no answer stored, once the next save has
// learnt that it was saved: with nothing else changed, and with an older row changed.
TEST_P(DataTableTest, TheListFollowsASaveWhoseCommitGotNoAnswer) {
    const std::string id = kOneRowIssue;
    const int row = ListRowOf(id);
    const std::function<void(FRM_データ表&)> between[] = {
        [](FRM_データ表&) {},
        [](FRM_データ表& w) { TypeValue(w, 2, kDtColVolume, "200"); },
    };
    for (const auto& user : between) {
        ResetOneRowIssue(row);
        SelectionWindow().Grid().SetTextMatrix(row, 7, "5");
        HeldCommit held(Database().DailyConnection, "TBL日次", "INSERT", HeldEnd::Saved,
                        HeldFor::Long);
        WithIssueTable(id, [&](FRM_データ表& window) {
            window.CMD_Add_Click();
            TypeValue(window, 1, kDtColClose, "530");
            SaveWithHeldCommit(window, sink_, held);
            held.End();
            ASSERT_EQ(StoredCount(id), 2);
            user(window);
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        EXPECT_EQ(StoredSummary(id).at(1), FieldValue{530.0});
        EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 6), "530");
        EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 7), "20");
    }
}

// The server holds the save's COMMIT past the answer limit and ends it while the program asks
// how it ended. Saved, the save is done as any other: the window closes and the list shows the
// new summary, with no word. Refused, it failed as any other, told as such, and the next OK
// saves the rows the window shows.
TEST_P(DataTableTest, ASaveWhoseCommitEndsWhileAskedAfterIsDoneOrFailedAsAnyOther) {
    const std::string id = kOneRowIssue;
    const int row = ListRowOf(id);
    for (const HeldCase& held : kHeldCases) {
        if (held.For != HeldFor::Briefly) continue;
        SCOPED_TRACE(held.What);
        const bool refused = held.End == HeldEnd::Refused;
        ResetOneRowIssue(row);
        HeldCommit hold(Database().DailyConnection, "TBL日次", "INSERT", held);
        WithIssueTable(id, [&](FRM_データ表& window) {
            window.CMD_Add_Click();
            TypeValue(window, 1, kDtColClose, "530");
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            if (refused)
                sink_.Expect(MsgKind::Warn, kPostgresNoAnswerMessage)
                    .Expect(MsgKind::Warn, kUpdateFailedMessage);
            hold.Act([&] { window.CMD_OK_Click(); });
            EXPECT_TRUE(sink_.AllShown());
            EXPECT_EQ(window.isVisible(), refused);
            if (!refused) return;
            EXPECT_EQ(StoredCount(id), 1);
            EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 6), "510");
            hold.End();
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        ExpectOneRowIssueClosedAt530(row);
    }
}

// The server goes away while a save waits at its first statement or at its COMMIT: stopped, or
// the session ended by an administrator. The loss is told once, in the program's words, and
// the save failed as any other; a COMMIT that the stopped server cannot be asked about is told
// once as not known. Once the server is back, the same OK stores the rows the window shows and
// the list follows.
TEST_P(DataTableTest, ASaveThatLosesItsServerIsToldOnceAndMadeAgain) {
    const std::string id = kOneRowIssue;
    const int row = ListRowOf(id);
    for (const LossCase& loss : kLossCases) {
        SCOPED_TRACE(loss.What);
        ResetOneRowIssue(row);
        WithIssueTable(id, [&](FRM_データ表& window) {
            window.CMD_Add_Click();
            TypeValue(window, 1, kDtColClose, "530");
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            const size_t told = 1 + ExpectLossTold(sink_, loss);
            const size_t before = sink_.Shown().size();
            {
                HeldCommit hold(Database().DailyConnection,
                                loss.At == HeldAt::Commit ? "TBL日次" : "TBL銘柄属性",
                                loss.At == HeldAt::Commit ? "INSERT" : "UPDATE", loss);
                hold.Act([&] { window.CMD_OK_Click(); });
                EXPECT_TRUE(sink_.AllShown());
                EXPECT_EQ(sink_.Shown().size() - before, told);
                EXPECT_TRUE(window.isVisible());
            }
            EXPECT_EQ(StoredCount(id), 1);
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        ExpectOneRowIssueClosedAt530(row);
    }
}

// A save whose COMMIT the server holds past the program's wait, and the window closed while it
// runs: the save stays kept. A window opened again on the issue may not save while it is not
// known, and says so. Once the server has saved it, the next write of the daily catalog, a save
// of another issue, brings the list to the summary it wrote.
TEST_P(DataTableTest, AnUnsureSaveOfAClosedWindowIsKeptUntilKnown) {
    const std::string id = kOneRowIssue;
    const int row = ListRowOf(id);
    Run("UPDATE TBL銘柄属性 SET 最終日 = 20240105, 株価 = 510, 前日比 = 5 WHERE 銘柄ID = ?", {id});
    SelectionWindow().Grid().SetTextMatrix(row, 6, "510");
    {
        HeldCommit held(Database().DailyConnection, "TBL日次", "INSERT", HeldEnd::Saved,
                        HeldFor::Long);
        WithIssueTable(id, [&](FRM_データ表& window) {
            window.CMD_Add_Click();
            TypeValue(window, 1, kDtColClose, "530");
            SaveWithHeldCommit(window, sink_, held);
            window.CMD_cancel_Click();
        });
        WithIssueTable(id, [&](FRM_データ表& window) {
            TypeValue(window, 1, kDtColVolume, "300");
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk)
                .Expect(MsgKind::Warn, kDtSaveUnsure);
            window.CMD_OK_Click();
            EXPECT_TRUE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
    }
    ASSERT_EQ(StoredCount(id), 2);
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 6), "510");
    WithIssueTable(kLongIssue, [&](FRM_データ表& window) {
        TypeValue(window, 1, kDtColVolume, "5000");
        sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
        window.CMD_OK_Click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(sink_.AllShown());
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 6), "530");
    EXPECT_EQ(SelectionWindow().Grid().TextMatrix(row, 7), "20");
}

// The network fails a save (through LineRelay): silent from the session check beside its first
// statement, or at its COMMIT, silent or cut, or down before it starts. Each is told once, in
// the program's words, saying what happened; a save the server is known to have made is done as
// any other, and one whose end is not known yet is learnt by the window's next OK once the
// network is back. Either way the next OK leaves the rows the window shows stored and listed.
TEST_P(DataTableTest, ASaveOnAFailingNetworkIsToldOnceAndFollowsItsStoredEnd) {
    RelayedNetwork network;
    ASSERT_TRUE(network.Ready());
    const std::string id = kOneRowIssue;
    const int row = ListRowOf(id);
    for (const LineCase& line : kLineCases) {
        SCOPED_TRACE(line.What);
        ResetOneRowIssue(row);
        WithIssueTable(id, [&](FRM_データ表& window) {
            window.CMD_Add_Click();
            TypeValue(window, 1, kDtColClose, "530");
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            const size_t before = sink_.Shown().size();
            const size_t told = 1 + ExpectLineTold(sink_, line, {kUpdateFailedMessage});
            network.Strike(line);
            window.CMD_OK_Click();
            EXPECT_TRUE(sink_.AllShown());
            EXPECT_EQ(sink_.Shown().size() - before, told);
            network.Restore();
            EXPECT_EQ(window.isVisible(), !line.KnownAtOnce());
            EXPECT_EQ(StoredCount(id), line.Saved() ? 2 : 1);
            if (!window.isVisible()) return;
            sink_.Expect(MsgKind::OkCancel, kDtChangedQuestion, kAnswerOk);
            window.CMD_OK_Click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_TRUE(sink_.AllShown());
        ExpectOneRowIssueClosedAt530(row);
    }
}
