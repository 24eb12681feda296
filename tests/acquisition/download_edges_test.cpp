// ctest-labels: download edges
// The download's transfers at their edges: a date list that does not arrive whole, and an
// archive far larger than the memory a download may take.
#include <gtest/gtest.h>

#include "acquisition/download_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class DateListEdgesTest : public DownloadRunTest {
  protected:
    void SetUp() override {
        DownloadRunTest::SetUp();
        for (const char* prefix : {"", "S", "I"})
            server.Serve(std::string(prefix) + "20300108.zip", "archive");
    }
};

// A list that stops before its end would leave days out without a word: it counts as a
// failed connection, whether the server closed early, reset the connection or left its
// chunks unfinished.
TEST_F(DateListEdgesTest, AListCutShortIsAFailedConnection) {
    server.Serve("datalist.txt", "20300108;20300107;");
    const Lines faults = {
        R"("datalist.txt": {"cut": 9})",
        R"("datalist.txt": {"cut": 9, "reset": true})",
        R"("datalist.txt": {"headers": ["Content-Type: text/plain", "Transfer-Encoding: chunked"], "body": "9\r\n20300108;\r\n", "length": null})",
    };
    for (const std::string& fault : faults) {
        SCOPED_TRACE(fault);
        server.Faults(fault);
        server.ForgetRequests();
        sink.Expect(MsgKind::Warn, kConnectFailed).Expect(MsgKind::Info, kInterrupted);
        AnswerSignIn(kUid, kPassword, false);
        Run();
        EXPECT_EQ(server.Requests(), Lines{Get("datalist.txt")});
        EXPECT_EQ(Download().FetchedDates.Count, 0);
    }
}

// Only the list's first 4,096 bytes are read: a long list cut after them is whole enough.
TEST_F(DateListEdgesTest, ALongListCutAfterTheBytesReadStillServes) {
    server.Serve("datalist.txt", "20300108;" + std::string(8000, ' '));
    server.Faults(R"("datalist.txt": {"cut": 5000})");
    sink.Expect(MsgKind::Info, kFinished);
    Run();
    EXPECT_EQ(Download().FetchedDates.Dates, Lines{"20300108"});
}

}  // namespace
