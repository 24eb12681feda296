// ctest-labels: maintenance issuejobs edges pg
// The watch-number and deletion jobs when the network between the program and the server fails
// in the middle of an issue's write (through LineRelay): each failure is told once, in the
// program's words, saying what happened, and a write the server saved reaches the store and the
// list, at once or once the next write of the catalog learns it.
#include <functional>

#include "foundation/issue_edit_queue.h"
#include "foundation/postgres_driver.h"
#include "foundation/text_stores.h"
#include "issue_jobs_fixture.h"
#include "support/line_relay.h"

namespace {

class NetworkJob : public IssueJobsTest {};

INSTANTIATE_TEST_SUITE_P(Postgres, NetworkJob, testing::Values(TestEngine::Postgres));

// A watch number: lost with its line, it is not stored and the next job makes it; saved, it
// reaches the store and the list, with no word when the program learns so at once.
TEST_P(NetworkJob, AWatchNumberOnAFailingNetworkIsToldOnceAndFollowsItsStoredEnd) {
    RelayedNetwork network;
    ASSERT_TRUE(network.Ready());
    const std::string settler = IdOfRow(1);
    int row = 5;
    for (const LineCase& line : kLineCases) {
        SCOPED_TRACE(line.What);
        const std::string id = IdOfRow(row++);
        const std::string shown = FindChuumoku(id);
        const std::string stored = StoredWatch(id);
        SelectRows(RowOfIssue(id), RowOfIssue(id));
        ScriptedSink sink;
        sink.Expect(MsgKind::OkCancel, "1銘柄を注目登録しますか？");
        const size_t told = 1 + ExpectLineTold(sink, line, {kUpdateFailedMessage, kJobDoneMessage});
        network.Strike(line);
        RegisterWatchNumber("33");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), told);
        network.Restore();
        EXPECT_EQ(StoredWatch(id), line.Saved() ? "33" : stored);
        EXPECT_EQ(FindChuumoku(id), line.KnownAtOnce() ? "33" : shown);
        // The next job learns how an unsure one ended, or makes the lost one.
        if (line.Saved())
            WatchJobDone(sink, settler, "2");
        else
            WatchJobDone(sink, id, "33");
        EXPECT_EQ(FindChuumoku(id), "33");
        EXPECT_EQ(Grid().TextMatrix(RowOfIssue(id), 3), "33");
    }
}

// A deletion, whose catalogs commit weekly, monthly, daily: lost before its first COMMIT, or
// with that COMMIT's end unknown, the issue stays listed and the same deletion, once the
// network is back, finishes it; known saved at once, the issue is gone.
TEST_P(NetworkJob, ADeletionOnAFailingNetworkIsToldOnceAndFollowsItsStoredEnd) {
    RelayedNetwork network;
    ASSERT_TRUE(network.Ready());
    std::vector<std::string> ids;
    for (int row = 5; row < 5 + static_cast<int>(std::size(kLineCases)); ++row)
        ids.push_back(IdOfRow(row));
    size_t next = 0;
    for (const LineCase& line : kLineCases) {
        SCOPED_TRACE(line.What);
        const std::string& id = ids.at(next++);
        const std::vector<int64_t> before = RowCounts(id);
        SelectRows(RowOfIssue(id), RowOfIssue(id));
        ScriptedSink sink;
        sink.Expect(MsgKind::OkCancel, "1銘柄を削除しますか？");
        const size_t told = 1 + ExpectLineTold(sink, line, {kUpdateFailedMessage, kJobDoneMessage});
        network.Strike(line);
        Selection().Routines.DeleteSelectedIssues();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), told);
        network.Restore();
        EXPECT_EQ(RowOfIssue(id) == -1, line.KnownAtOnce());
        EXPECT_EQ(RowCounts(id).at(0), line.KnownAtOnce() ? 0 : before.at(0));
        if (RowOfIssue(id) != -1) DeletionDone(sink, id);
        EXPECT_EQ(RowCounts(id), std::vector<int64_t>(6, 0));
        EXPECT_EQ(RowOfIssue(id), -1);
    }
}

}  // namespace
