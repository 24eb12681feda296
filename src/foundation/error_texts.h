#pragma once
// The run-time error texts the program's routines show when they trap a failure (those of
// file and folder operations come with platform/file_errors.h, those the lowest layer
// needs with platform/run_time_errors.h), and the strict conversions that raise them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_errors.h"
#include "platform/number_format.h"
#include "platform/run_time_errors.h"

inline constexpr const char* kErrOverflow = kNumberOverflowText;
inline constexpr const char* kErrInvalidNull = "Null の使い方が不正です。";
inline constexpr const char* kErrInputPastEnd = "ファイルの終わりを超えて入力しようとしました。";
inline constexpr const char* kErrInvalidPropertyValue = "プロパティの値が不正です。";
inline constexpr const char* kErrPrinterNewPage = "プリンタで新しいページを開始できません。";
// A statement inside a transaction whose server connection was lost: the server has rolled
// the transaction back.
inline constexpr const char* kTransactionLostMessage =
    "トランザクションの途中でデータベースサーバーとの接続が切れたため、サーバーがトランザクション"
    "を取り消しました。";
// A statement inside a transaction that the engine has already rolled back by itself (SQLite
// does on a full disk): the failure that ended it has been told, so this one never is.
inline constexpr const char* kTransactionEndedMessage =
    "データベースがトランザクションを既に取り消しています。";
// The data-access layer's own descriptions of a read a recordset cannot answer.
inline constexpr const char* kErrNoCurrentRecord =
    "BOF と EOF のいずれかが True になっているか、または現在のレコードが削除されています。"
    "要求された操作には、現在のレコードが必要です。";
inline constexpr const char* kErrItemNotFound =
    "要求された名前、または序数に対応する項目がコレクションで見つかりません。";
inline constexpr const char* kErrObjectClosed =
    "オブジェクトが閉じている場合は、操作は許可されません。";
// A statement's text value holding a NUL, which neither engine can keep whole.
inline constexpr const char* kErrNulInText =
    "文字列に NUL 文字が含まれているため、実行できません。";

// A finite number written in the plain decimal form, surrounding blanks allowed; anything
// else ("inf" and "nan" too) throws kErrTypeMismatch.
double StrictNumber(std::string_view text);
// The same, rounded to a 32-bit integer with halves to the even one; out of range throws
// kErrOverflow.
int32_t StrictLong(std::string_view text);
