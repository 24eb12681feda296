#pragma once
// A COMMIT that the server was sent and never answered, kept beside the transaction guard
// (database.h) until the server tells how it ended, whichever window or job made it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A write refused while a COMMIT of what it changes, kept unsure, may still be saved: the next
// try asks the server first.
inline constexpr const char* kUnsureWriteMessage =
    "ﾃﾞｰﾀが保存されたかどうか分かりません。もう一度更新すると、保存されている内容を確かめてから"
    "書き込みます。";

// The catalog and, when the server said it beside the COMMIT, the transaction's id, by which
// the server can be asked how it ended; else the server process that was sent the COMMIT,
// which shows the id while it still runs the transaction.
struct UnsureCommit {
    std::string ConnectionString;
    bool IdKnown = false;
    std::string TransactionId;  // empty when the transaction wrote nothing
    int BackendPid = 0;
};

// Forgotten: the server can no longer tell (the process that ran it went before its id was
// learnt), so it never will. NotOnServer: the server's history holds no such transaction (a
// server restored from a copy made before it): the write is not on the server.
enum class CommitOutcome { Committed, Aborted, Unknown, Forgotten, NotOnServer };

// Once, when COMMITs kept unsure are found not on the server, followed by the name of each.
inline constexpr const char* kSavesNotOnServerMessage =
    "保存されたかどうか分からなかった次の更新は、データベースサーバーに保存されていません。";

// How an unsure COMMIT ended, asked once on its catalog's connection, without a word to the
// user: Unknown while the server still runs it or cannot be asked.
CommitOutcome SettleUnsureCommit(const UnsureCommit& commit);

// The issues a write changes, against which the COMMITs kept unsure before it are weighed: a
// write that would build on one of them waits until it is known. A write of every issue (the
// analysis run) meets every one of its catalog; a write that names none meets none.
struct IssueScope {
    std::vector<std::string> Issues;
    bool Every = false;

    static IssueScope Of(std::string issueId) { return {{std::move(issueId)}, false}; }
    static IssueScope All() { return {{}, true}; }
    bool Meets(const IssueScope& other) const;
};

// A COMMIT kept until the server tells how it ended, with what it wrote and what follows then:
// saved, what a plain success of its write does to the list, the stores, the records and the
// files; refused, forgotten or not on the server, what a failure does (for most writers
// nothing). Either may be empty. They run whether or not the window or job that made the write
// is still there, and say nothing to the user. What names the write as the user knows it.
struct KeptCommit {
    UnsureCommit Commit;
    IssueScope Scope;
    std::function<void()> Saved;
    std::function<void()> Refused;
    uint64_t Serial = 0;
    std::string What;
};

// Asks the server after each COMMIT kept on the catalog (on every catalog when the string is
// empty: at sign-out), oldest first, once each: those whose end it tells go, and their
// follow-ups run; the others stay. The user hears only of those the server does not hold, once,
// each named (kSavesNotOnServerMessage).
void SettleKeptCommits(std::string_view connectionString);
// The names of the COMMITs kept, still not known, oldest first: the writer's name and the
// issue, as "注目登録（1301）".
std::vector<std::string> UnsureSaves();
// Whether a COMMIT kept on the catalog, still not known, wrote what scope changes.
bool KeptCommitMeets(std::string_view connectionString, const IssueScope& scope);
