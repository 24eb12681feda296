// ctest-labels: edges
// A trapped error is told once, in the program's language: the standard library's own
// errors in the words of the program's error table, the program's own texts and a database
// server's as they are.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "foundation/error_texts.h"
#include "foundation/recordset.h"
#include "foundation/trap.h"
#include "support/scripted_sink.h"

namespace {

// The expected texts; each trapped case below must show one of them after the caller's prefix.
constexpr const char* kSubscript = "インデックスが有効範囲にありません。";
constexpr const char* kMemory = "メモリが不足しています。";
constexpr const char* kTypeMismatch = "型が一致しません。";
constexpr const char* kOverflow = "オーバーフローしました。";
constexpr const char* kNotSet = "オブジェクト変数または With ブロック変数が設定されていません。";
// A server's own text passes through unchanged, as the last case expects.
constexpr const char* kServerText = "FATAL:  password authentication failed for user \"kabuto\"";

// One trapped failure: name labels the trace, fail raises the error, and shown is the text
// expected after the prefix.
struct TrapCase {
    const char* name;
    std::function<void()> fail;
    const char* shown;
};

// The mapping follows more than the exception type: vector::at and an over-long stoi both throw
// std::out_of_range, yet the first must read as a subscript error and the second as an overflow.
TEST(ErrorDescription, EachTrappedErrorIsOneMessageInTheProgramsWords) {
    const TrapCase cases[] = {
        {"a vector's index", [] { (void)std::vector<int>(2).at(5); }, kSubscript},
        {"memory", [] { throw std::bad_alloc(); }, kMemory},
        {"a string past its largest size",
         [] { std::string().reserve(std::string().max_size() + 1); }, kMemory},
        {"a conversion of no number", [] { (void)std::stoi("abc"); }, kTypeMismatch},
        {"a conversion past its type", [] { (void)std::stoi("99999999999"); }, kOverflow},
        {"a field read as another type", [] { (void)std::get<std::string>(FieldValue{1.0}); },
         kTypeMismatch},
        {"a routine not installed", [] { std::function<void()>{}(); }, kNotSet},
        {"the program's subscript", [] { throw std::out_of_range(kErrSubscriptOutOfRange); },
         kSubscript},
        {"the program's type mismatch", [] { throw std::invalid_argument(kErrTypeMismatch); },
         kTypeMismatch},
        {"the program's overflow", [] { throw std::overflow_error(kErrOverflow); }, kOverflow},
        {"a database server's text", [] { throw std::runtime_error(kServerText); }, kServerText},
    };
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sink per case keeps one case's messages out of the next one's count.
        ScriptedSink sink;
        sink.Expect(MsgKind::Warn, std::string("読込：") + c.shown);
        // RunTrapped reports the failure by returning false; the sink must then hold exactly one
        // warning.
        EXPECT_FALSE(RunTrapped(c.fail, "読込："));
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(sink.Shown().size(), 1u);
    }
}

TEST(ErrorDescription, ALibraryErrorOutOfAnEventHandlerIsToldInTheProgramsWords) {
    ScriptedSink sink;
    // No prefix is expected here, unlike the trapped cases above.
    sink.Expect(MsgKind::Warn, kSubscript);
    QTimer::singleShot(0, [] { (void)std::vector<int>(1).at(3); });
    // Pumping posted events runs the zero-delay timer inside the test, so its throw reaches the
    // handler before the check.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.AllShown());
}

}  // namespace
