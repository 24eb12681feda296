// The COMMITs that the server was sent and never answered: asked after at once, kept unsure
// until the server tells how they ended, and settled then.
#include <QSqlDatabase>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/database_road.h"
#include "foundation/postgres_driver.h"
#include "foundation/round_trips.h"
#include "foundation/unsure_commit.h"
#include "platform/message_box.h"

// The server's word on a transaction, asked on its catalog's connection of this thread: one
// opened anew when the COMMIT's own was closed for want of an answer. A COMMIT whose id did not
// come either is asked after by its server process, which shows the id while it still runs the
// transaction; the id learnt goes into commit.
static PostgresTransactionEnd AskCommitOutcome(UnsureCommit& commit) {
    // A transaction that wrote nothing changes nothing, however its COMMIT ended.
    if (commit.IdKnown && commit.TransactionId.empty()) return PostgresTransactionEnd::Committed;
    SettleReadAhead(commit.ConnectionString);
    QSqlDatabase db;
    std::string error;
    if (!OpenQtConnection(commit.ConnectionString, db, error))
        return PostgresTransactionEnd::NotKnown;
    PGconn* handle = PostgresHandle(db);
    if (!handle) return PostgresTransactionEnd::NotKnown;
    if (!commit.IdKnown) {
        CountRoundTrip();
        const std::optional<std::string> running =
            PostgresRunningTransaction(handle, commit.BackendPid);
        if (!running) return PostgresTransactionEnd::NotKnown;
        // The process has ended the transaction, or itself: its id can no longer be learnt.
        if (running->empty()) return PostgresTransactionEnd::Forgotten;
        commit.TransactionId = *running;
        commit.IdKnown = true;
    }
    CountRoundTrip();
    const PostgresTransactionEnd end = PostgresTransactionStatus(handle, commit.TransactionId);
    // A COMMIT whose id is known is refused only on the server's word: a status the server no
    // longer keeps says nothing of how it ended.
    return end == PostgresTransactionEnd::Forgotten ? PostgresTransactionEnd::NotKnown : end;
}

static CommitOutcome OutcomeOf(PostgresTransactionEnd end) {
    if (end == PostgresTransactionEnd::Committed) return CommitOutcome::Committed;
    if (end == PostgresTransactionEnd::Aborted) return CommitOutcome::Aborted;
    if (end == PostgresTransactionEnd::Forgotten) return CommitOutcome::Forgotten;
    if (end == PostgresTransactionEnd::NeverHeld) return CommitOutcome::NotOnServer;
    return CommitOutcome::Unknown;
}

// The write of a kept COMMIT as the user knows it: its writer's name and its issues.
static std::string SaveName(const KeptCommit& kept) {
    std::string issues = kept.Scope.Every ? "全銘柄" : "";
    for (const std::string& issue : kept.Scope.Issues)
        issues += (issues.empty() ? "" : "、") + issue;
    const std::string what = kept.What.empty() ? "更新" : kept.What;
    return issues.empty() ? what : what + "（" + issues + "）";
}

bool IssueScope::Meets(const IssueScope& other) const {
    if ((Every && (other.Every || !other.Issues.empty())) || (other.Every && !Issues.empty()))
        return true;
    return std::any_of(Issues.begin(), Issues.end(), [&](const std::string& issue) {
        return std::find(other.Issues.begin(), other.Issues.end(), issue) != other.Issues.end();
    });
}

// While the kept COMMITs are asked after: a follow-up that writes does not ask again.
static thread_local bool settlingKept = false;

void SettleKeptCommits(std::string_view connectionString) {
    if (settlingKept) return;
    settlingKept = true;
    std::vector<std::string> notOnServer;
    std::vector<KeptCommit>& kept = Database().UnsureCommits;
    for (size_t i = 0; i < kept.size();) {
        if (!connectionString.empty() && kept[i].Commit.ConnectionString != connectionString) {
            ++i;
            continue;
        }
        const CommitOutcome outcome = OutcomeOf(AskCommitOutcome(kept[i].Commit));
        if (outcome == CommitOutcome::Unknown) {
            ++i;
            continue;
        }
        const KeptCommit known = std::move(kept[i]);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        if (outcome == CommitOutcome::NotOnServer) notOnServer.push_back(SaveName(known));
        const std::function<void()>& followUp =
            outcome == CommitOutcome::Committed ? known.Saved : known.Refused;
        if (followUp) followUp();
    }
    settlingKept = false;
    // The user was told that nobody knew; now the server says these are not there.
    if (notOnServer.empty()) return;
    std::string text = kSavesNotOnServerMessage;
    for (const std::string& name : notOnServer) text += "\r\n・" + name;
    MsgWarn(text);
}

std::vector<std::string> UnsureSaves() {
    std::vector<std::string> names;
    for (const KeptCommit& kept : Database().UnsureCommits) names.push_back(SaveName(kept));
    return names;
}

bool KeptCommitMeets(std::string_view connectionString, const IssueScope& scope) {
    const std::vector<KeptCommit>& kept = Database().UnsureCommits;
    return std::any_of(kept.begin(), kept.end(), [&](const KeptCommit& commit) {
        return commit.Commit.ConnectionString == connectionString && commit.Scope.Meets(scope);
    });
}

// A COMMIT that got no answer, asked after at once: on a connection that has not waited on it
// (the one it was sent on is closed), while the server is still at it, for as long again as
// the answer limit. Saved, it counts as done without a word; refused (or not on the server at
// all), it is told as the failure it is: an answer that did not come in time, or a connection
// lost with the transaction; still running or not to be asked (a server stopped, a network
// down), the user hears that nobody knows, and why: a limit passed or a connection lost.
bool TransactionGuard::SettleUnansweredCommit(const UnansweredCommit& unanswered) {
    UnsureCommit commit = unanswered.Commit;
    const auto deadline = std::chrono::steady_clock::now() + PostgresAnswerLimit();
    PostgresTransactionEnd end = AskCommitOutcome(commit);
    while (end == PostgresTransactionEnd::Running && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        end = AskCommitOutcome(commit);
    }
    const CommitOutcome outcome = OutcomeOf(end);
    if (outcome == CommitOutcome::Committed) return true;
    // Refused: the server's reason is not known, only that its answer did not come in time or
    // that the connection went before it did.
    const bool timedOut = unanswered.Error == kPostgresCommitUnknownMessage;
    if (outcome == CommitOutcome::Aborted || outcome == CommitOutcome::NotOnServer) {
        MsgWarn(timedOut ? kPostgresNoAnswerMessage : kTransactionLostMessage);
        return false;
    }
    unsure_ = commit;
    DatabaseState& database = Database();
    keptSerial_ = ++database.UnsureCommitsMade;
    database.UnsureCommits.push_back({commit, scope_, {}, {}, keptSerial_, {}});
    MsgWarn(timedOut ? kPostgresCommitUnknownMessage : kPostgresCommitLostMessage);
    // The server may be gone: the failures that follow of this write are this one's.
    NoteServerLossTold();
    return false;
}

const UnsureCommit& TransactionGuard::Unsure() const {
    static const UnsureCommit none;
    return unsure_ ? *unsure_ : none;
}

void TransactionGuard::WhenKnown(std::string what, std::function<void()> saved,
                                 std::function<void()> refused) {
    for (KeptCommit& kept : Database().UnsureCommits) {
        if (kept.Serial != keptSerial_ || keptSerial_ == 0) continue;
        kept.What = std::move(what);
        kept.Saved = std::move(saved);
        kept.Refused = std::move(refused);
        return;
    }
}

CommitOutcome SettleUnsureCommit(const UnsureCommit& commit) {
    UnsureCommit asked = commit;
    return OutcomeOf(AskCommitOutcome(asked));
}
