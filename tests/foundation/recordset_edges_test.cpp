// ctest-labels: edges
// A field asked for past the fields a row has is the program's own subscript error, told
// once in the program's language, wherever the routine that asked shows its failures; a
// read without a current record, by an unknown name or on a closed recordset is told in
// the data-access layer's words.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "foundation/error_texts.h"
#include "foundation/recordset.h"
#include "foundation/text_utils.h"
#include "foundation/trap.h"
#include "support/scripted_sink.h"

namespace {

TEST(RecordsetEdges, AFieldPastTheRowIsTheSubscriptErrorToldOnce) {
    Recordset markets({"市場コード", "市場名"}, {{std::string("011"), std::string("東証１部")},
                                                 {std::string("012"), std::string("東証２部")}});
    for (const int field : {2, 9, -1}) {
        SCOPED_TRACE(field);
        markets.MoveFirst();
        try {
            markets.Field(field);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), kErrSubscriptOutOfRange);
        }
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, kErrSubscriptOutOfRange);
        EXPECT_EQ(FindFieldValue(markets, field, 0, "012"), "");
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
    }
}

TEST(RecordsetEdges, AReadThatCannotBeAnsweredIsToldInTheDataAccessLayersWords) {
    Recordset markets({"市場コード", "市場名"}, {{std::string("011"), std::string("東証１部")}});
    const auto pastTheEnd = [&] {
        markets.MoveLast();
        markets.MoveNext();
        (void)markets.Field(1);
    };
    const auto unknownName = [&] {
        markets.MoveFirst();
        (void)markets.Field("略称");
    };
    const auto closed = [&] {
        markets.Close();
        (void)markets.Field(0);
    };
    const std::pair<std::function<void()>, const char*> reads[] = {
        {pastTheEnd,
         "BOF と EOF のいずれかが True になっているか、または現在のレコードが削除されています。"
         "要求された操作には、現在のレコードが必要です。"},
        {unknownName, "要求された名前、または序数に対応する項目がコレクションで見つかりません。"},
        {closed, "オブジェクトが閉じている場合は、操作は許可されません。"}};
    for (const auto& [read, shown] : reads) {
        SCOPED_TRACE(shown);
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, shown);
        EXPECT_FALSE(RunTrapped(read));
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
    }
}

}  // namespace
