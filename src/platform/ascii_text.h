#pragma once
// Digits, letters and case of ASCII text alone. Protocol names, keywords, file extensions,
// option names and the like are ASCII, and compare the same whatever the C library's locale
// says of letters: under a Turkish locale its tolower leaves "I" as it is, and a byte past
// ASCII may count as a letter under a single-byte one. No Qt here: every layer may use it.
#include <algorithm>
#include <string>
#include <string_view>

constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsAsciiLetterOrDigit(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// "A" to "Z" lowered; every other byte, a byte of a longer character too, as it is.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

// The same text but for the case of its ASCII letters.
constexpr bool SameAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

constexpr bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           SameAsciiNoCase(text.substr(text.size() - suffix.size()), suffix);
}
