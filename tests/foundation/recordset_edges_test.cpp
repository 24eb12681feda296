// ctest-labels: edges
// A field asked for past the fields a row has is the program's own subscript error, told
// once in the program's language, wherever the routine that asked shows its failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/error_texts.h"
#include "foundation/recordset.h"
#include "foundation/text_utils.h"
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

}  // namespace
