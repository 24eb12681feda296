#pragma once
// The per-issue text stores: "memo.ini" (memo per issue), "chuumoku.ini" (watch number
// per issue), "shasen.ini" and "kanmon.ini" (carried from start-up to shut-down). Each is
// read whole at start-up, kept as one text of lines each ended by CR LF, and written back
// at shut-down; the memo and watch stores also at each save that changes them. Files are
// CP932; the texts in memory are UTF-8.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/state.h"

// Readers: the text of the file; a missing file is created empty. On a failure they warn
// with their tag and return "".
std::string GetMemo();
std::string GetChuumoku();
std::string GetShasen();
std::string GetKanmon();

// Writers: the store's text back to its file, written whole and renamed into place.
bool PutMemo();
bool PutChuumoku();
bool PutShasen();
bool PutKanmon();

// A store that could not be written back: its name and file as the user knows them, and why.
struct UnkeptStore {
    std::string What;
    std::string Why;
};
// Writes the four stores back in the order memo, watch numbers, barriers, lines, each tried
// even when the one before failed, without a message: the stores that could not be written
// (their files are as they were).
std::vector<UnkeptStore> WriteStoresBack();
// The one message of an end of the program that could not keep everything: each thing not
// kept (the sign-out first, when signOutUnkept), and why, once where one cause failed them all.
// Before them, the saves whose end the server has still not told (UnsureSaves), which the
// memo and watch stores just written may lack.
std::string UnkeptAtEndMessage(const std::vector<UnkeptStore>& unkept, bool signOutUnkept,
                               const std::vector<std::string>& unsureSaves = {});

// A save whose COMMIT is known to have succeeded keeps the issue's memo or watch number ("" for
// none) in its store here, and the store's file is written at once, before the next issue's
// write or the user's next step: whatever ends the program (a kill, a crash, the display's
// loss), the files agree with the rows but for the save at hand, and the next start lists what
// the rows hold. The files are synced when the program next waits for the user. The sign-out
// writes every store again: a file that cannot be written now is told there, once; a store that
// could not be read at start-up is never written. An unchanged store writes nothing. An empty
// memo is still a line of its own: the ID and the TAB.
void KeepIssueMemo(std::string_view issueId, std::string_view memo);
void KeepIssueWatch(std::string_view issueId, std::string_view watch);

// The value stored for an issue in MemoText or ChuumokuText, or "".
std::string FindMemo(std::string_view issueId);
std::string FindChuumoku(std::string_view issueId);

// The pure parts. Texts are UTF-8.
// The lines of a store file. Only CR LF ends a line: a lone CR or LF is part of the text
// of its line (a memo pasted with a line break), and writing the store back keeps it.
std::vector<std::string_view> StoreLines(std::string_view fileText);
// Lines of "issue ID, TAB, value": empty lines and lines with fewer than four characters
// before their first TAB (or without one) are dropped; each kept line ends in CR LF.
std::string KeepIssueValueLines(std::string_view fileText);
// Every line, empty ones included, each ended by CR LF.
std::string KeepAllLines(std::string_view fileText);
// The file text of the memo store: every line followed by an empty line.
std::string MemoFileText(std::string_view text);
// The file text of the other stores: one line per part, empty parts after the first dropped.
std::string LineFileText(std::string_view text);
// The rest of the line that begins with the issue ID and a TAB, without TABs and line ends.
std::string FindIssueValue(std::string_view text, std::string_view issueId);

// Every issue's value in a store text, keyed by issue ID, for fills that look many issues
// up: the same answers as FindIssueValue (the first line of an issue wins).
std::unordered_map<std::string, std::string> IssueValueIndex(std::string_view text);
// The store text with every line of the issue removed and, when value is not empty, the
// line "issue ID, TAB, value" appended.
std::string ReplaceIssueValueLine(std::string_view text, std::string_view issueId,
                                  std::string_view value);
