// ctest-labels: news edges
// A "News.txt" with one line that is not code page 932: the news read before that line is
// kept, and the failure is still told.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_texts.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "portfolio/news_file.h"
#include "support/market_fixture.h"
#include "support/scripted_sink.h"

TEST(NewsFileEdges, AnUndecodableLineKeepsTheNewsReadBeforeIt) {
    MarketFixture market(TestEngine::Sqlite, MarketSpec{1, 5});
    KABUTO_REQUIRE_MARKET(market);
    GetLatestDataDate();
    const std::string date = std::to_string(News().LatestDataDate);
    ASSERT_EQ(date.size(), 8u);
    const std::string sentence = "<買い－1>Aは、700円の目標株価に達しました。";
    // 0x81 0x20: a lead byte without its trail byte.
    const std::string bad = "D\x81\x20";
    struct Case {
        const char* what;
        std::string bytes;
        std::string news;
    };
    const Case cases[] = {
        {"a bad line in the middle",
         date + "\r\n" + ToCp932(sentence) + "\r\nB\r\n" + bad + "\r\nC\r\n",
         sentence + "\r\nB\r\n"},
        {"a bad last line without its line end", date + "\r\nA\r\n" + bad, "A\r\n"},
        {"a bad first line", bad + "\r\nA\r\n", ""},
        {"a bad line in news of another date", "20000104\r\nA\r\n" + bad + "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(market.Path() + kNewsFileName, c.bytes, error)) << error;
        News().NewsText.clear();
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kErrTypeMismatch);
        LoadNewsFile();
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(News().NewsText, c.news);
    }
}
