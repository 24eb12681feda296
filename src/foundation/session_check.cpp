// The session check that every statement of the road runs first, on PostgreSQL sent beside the
// statement it guards when it can be.
#include <QSqlDatabase>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/database_road.h"
#include "foundation/error_texts.h"
#include "foundation/postgres_driver.h"

SessionCheckBeside::SessionCheckBeside(QSqlDatabase& db, const std::string& statement) {
    PGconn* handle = PostgresHandle(db);
    if (handle && (IsRead(statement) || PostgresInTransaction(handle))) statement_ = handle;
}

bool SessionCheckBeside::Send(const std::string& check, const std::vector<FieldValue>& parameters,
                              SessionJudge judge) {
    if (!statement_ || call_) return false;
    std::string error;
    if (!OpenQtConnection(UserConnectionString(), user_, error)) return false;
    PGconn* user = PostgresHandle(user_);
    if (!user || user == statement_) return false;
    // Sending may wait for the check's text to be prepared: that wait counts too.
    sentAt_ = std::chrono::steady_clock::now();
    call_.emplace(user, check, parameters);
    judge_ = std::move(judge);
    return true;
}

void SessionCheckBeside::Receive() {
    if (std::exchange(received_, true)) return;
    reached_ = call_->Receive(&row_, error_);
}

bool SessionCheckBeside::Passed() {
    if (judged_) return passed_;
    Receive();
    judged_ = true;
    passed_ = judge_(reached_, error_, row_);
    return passed_;
}

namespace {

// The statement whose session check is running now, when it can carry the check.
thread_local SessionCheckBeside* checkOffer = nullptr;

}  // namespace

thread_local const std::string* checkingFor = nullptr;
thread_local bool sessionCheckPassed = false;

bool CheckSessionBeside(SessionCheckBeside* beside, const std::string& catalog) {
    struct Offer {
        Offer(SessionCheckBeside* beside, const std::string& catalog) {
            checkOffer = beside;
            checkingFor = &catalog;
        }
        ~Offer() {
            checkOffer = nullptr;
            checkingFor = nullptr;
        }
    } offer(beside, catalog);
    return CheckSession();
}

bool OpenAfterSessionCheck(const std::string& connectionString, QSqlDatabase& db,
                           std::string& error) {
    if (EngineOf(connectionString) != SqlEngine::Postgres) return false;
    sessionCheckPassed = true;
    error.clear();
    const bool open = OpenQtConnection(connectionString, db, error);
    sessionCheckPassed = false;
    return open;
}

bool SendCheckBeside(const std::string& statement, const std::vector<FieldValue>& parameters,
                     SessionJudge judge) {
    return checkOffer && checkOffer->Send(statement, parameters, std::move(judge));
}

bool CheckSession() {
    // A transaction of this thread that has lost its server connection has failed: the loss
    // is told, once, and nothing more is asked of a server that may be gone, whose refusal
    // would be told again in other words. A reading whose check has passed asks nothing.
    for (const std::string& connectionString :
         ReadingSessionChecked() ? std::vector<std::string>{} : OwnTransactions()) {
        if (!TransactionConnectionLost(connectionString)) continue;
        TellFailure(connectionString, kTransactionLostMessage);
        return false;
    }
    const DatabaseState& state = Database();
    return !state.BeforeStatement || state.BeforeStatement();
}
