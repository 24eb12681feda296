// ctest-labels: util edges
// Which typed characters a code page 932 file keeps as they are: only those whose code
// reads back as the same character.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"

namespace {

TEST(Cp932Kept, TheFirstCharacterTheFileCannotKeep) {
    constexpr size_t kAll = std::string::npos;
    struct Case {
        const char* text;
        size_t offset;  // bytes
    };
    const Case cases[] = {
        {"", kAll},      {"ABC123 \\~\t", kAll}, {"株価ｶﾅ～①ⅰ髙㈱≒－∥￠", kAll},
        {"café 😀 ₩", 3},                 // é has no code
        {"株😀", 3},                      // nor has anything outside the BMP
        {"波〜", 3},                     // U+301C is written as the code of ～ (U+FF5E)
        {"¥100", 0},                     // written as "\"
        {"a−b", 1},                      // U+2212 comes back as －
        {"x\u2016", 1},                  // ‖ comes back as ∥
        {"\u00A2", 0},                   // ¢ comes back as ￠
        {"\u203E", 0},                   // overline comes back as "~"
        {"ok\uF8F0", 2},                 // only the Windows reading takes its byte back
        {"\u0080", 0},   {"ab\xFF", 2},  // not UTF-8 at all
    };
    for (const Case& c : cases) EXPECT_EQ(FindUnkeptCp932Character(c.text), c.offset) << c.text;
}

// The text stores read the single bytes only Windows reads, so a memo that came with one
// keeps it; what has no code at all is still refused.
TEST(Cp932Kept, AStoreReadAsWindowsReadsItKeepsItsSingleBytes) {
    constexpr size_t kAll = std::string::npos;
    const std::pair<const char*, size_t> cases[] = {
        {"ok\uF8F0\uF8F1\uF8F2\uF8F3\u0080", kAll},
        {"メモ\uF8F0café", 12},
        {"波〜", 3},
    };
    for (const auto& [text, offset] : cases)
        EXPECT_EQ(FindUnkeptCp932Character(text, Cp932Reading::Windows), offset) << text;
}

}  // namespace
