#pragma once
// The description of an index outside what it indexes (a grid's row or column, a list's
// entry), in the language of every other message.

inline constexpr const char* kSubscriptOutOfRangeText = "インデックスが有効範囲にありません。";
