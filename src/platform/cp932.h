#pragma once
// Code page 932, the encoding of every file the program shares with the user.
// Inside the program text is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 to CP932; a character CP932 cannot hold becomes "?", as the original platform did.
// The characters DecodeCp932Windows reads the single bytes 0x80, 0xA0 and 0xFD-0xFF as are
// written back as those bytes.
std::string ToCp932(std::string_view utf8);
// Strict encode: as ToCp932, but false when any character has no code in CP932.
bool EncodeCp932Strict(std::string_view utf8, std::string& cp932);
// The byte offset of the first character of utf8 that a CP932 file cannot keep as it is:
// one without a code, or one whose code reads back as another character ("〜" is written
// as the code of "～", "¥" as that of "\"). The characters that only DecodeCp932Windows
// reads back (U+0080, U+F8F0-U+F8F3) count as kept only for a file read that way (the text
// stores); the settings and portfolio files are read strictly. npos when the file keeps
// every character.
enum class Cp932Reading { Strict, Windows };
size_t FindUnkeptCp932Character(std::string_view utf8, Cp932Reading reading = Cp932Reading::Strict);
// CP932 to UTF-8; a byte sequence that is not CP932 becomes "?".
std::string FromCp932(std::string_view cp932);
// Strict decode: false when any byte sequence is not CP932.
bool DecodeCp932Strict(std::string_view cp932, std::string& utf8);
// Strict decode of CP932 as Windows reads it: the single bytes 0x80, 0xA0 and 0xFD-0xFF,
// which iconv refuses, are the characters U+0080 and U+F8F0-U+F8F3, so that a file holding
// them reads and, through ToCp932, writes back byte for byte.
bool DecodeCp932Windows(std::string_view cp932, std::string& utf8);

// Bytes that one Unicode code point takes in CP932: 1 or 2, and 1 for one that
// CP932 cannot hold (it is written as "?"). Table-driven, no conversion per call.
int Cp932Width(char32_t codePoint);

// Splits UTF-8 into code points; invalid bytes come out as U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the code point at pos and advances pos past it.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
// "U+00E9": how a message names a character that may not show.
std::string CodePointLabel(char32_t codePoint);
