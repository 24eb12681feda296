#pragma once
// The run-time error texts the lowest layer already needs, and the one description a user
// is shown of a thrown error, in the language of every other message.
#include <exception>
#include <string>

// An index outside what it indexes (a grid's row or column, a list's entry).
inline constexpr const char* kErrSubscriptOutOfRange = "インデックスが有効範囲にありません。";
inline constexpr const char* kErrTypeMismatch = "型が一致しません。";
inline constexpr const char* kErrObjectNotSet =
    "オブジェクト変数または With ブロック変数が設定されていません。";
inline constexpr const char* kErrOutOfMemory = "メモリが不足しています。";
inline constexpr const char* kErrDivisionByZero = "0 で除算しました。";
inline constexpr const char* kErrUnknown = "不明なエラーが発生しました。";
// The system offers no converter between UTF-8 and code page 932.
inline constexpr const char* kErrNoCp932Converter =
    "文字コード CP932 の変換がこのシステムでは使用できません。";

// What `error` is shown as: the program's own texts and a database server's or driver's as
// they are; an error of the standard library in the words of the program's error table.
std::string ErrorDescription(const std::exception& error);
