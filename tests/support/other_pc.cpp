#include "support/other_pc.h"

#include <chrono>

#include "foundation/connection_registry.h"
#include "foundation/database.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

template <typename Condition>
bool AwaitTrue(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Whether the PostgreSQL server process pid waits for a lock, asked on a connection of the
// calling thread.
bool WaitsForLock(const std::string& connectionString, int64_t pid) {
    RecordsetPtr rs;
    std::string error;
    return RunCatalogSql(connectionString,
                         "SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND NOT granted", {pid}, &rs,
                         error) &&
           rs->Number(0) > 0;
}

}  // namespace

bool RunOnOtherPc(const CatalogConnection& catalog, const std::string& statement,
                  const std::vector<FieldValue>& parameters, std::string& error) {
    bool ran = false;
    // A Qt connection belongs to the thread that opened it: this thread's are not the
    // program's, and they close before it ends.
    std::thread other([&] {
        ran = RunCatalogSql(catalog.ConnectionString, statement, parameters, nullptr, error);
        DisconnectAllCatalogs();
    });
    other.join();
    return ran;
}

OtherPc::OtherPc(const CatalogConnection& catalog, std::function<void(OtherPc&)> script)
    : connectionString_(catalog.ConnectionString) {
    thread_ = std::thread([this, script = std::move(script)] {
        script(*this);
        DisconnectAllCatalogs();
    });
}

OtherPc::~OtherPc() {
    if (thread_.joinable()) thread_.join();
}

bool OtherPc::Sql(const std::string& statement, const std::vector<FieldValue>& parameters) {
    std::string error;
    if (RunCatalogSql(connectionString_, statement, parameters, nullptr, error)) return true;
    failures_.push_back(statement + ": " + error);
    return false;
}

bool OtherPc::AwaitLockWaitOf(int64_t pid) {
    return AwaitTrue([&] { return WaitsForLock(connectionString_, pid); });
}

bool OtherPc::NoteServerPid() {
    RecordsetPtr rs;
    std::string error;
    if (!RunCatalogSql(connectionString_, "SELECT pg_backend_pid()", {}, &rs, error)) return false;
    serverPid_ = static_cast<int64_t>(rs->Number(0));
    return true;
}

bool OtherPc::AwaitLockWait() const {
    // The test's own connection may be inside a transaction of the program's: the question
    // goes on a connection of a thread of its own.
    bool waiting = false;
    std::thread asking([&] {
        waiting = AwaitTrue([this] { return serverPid_ != 0; }) &&
                  AwaitTrue([this] { return WaitsForLock(connectionString_, serverPid_); });
        DisconnectAllCatalogs();
    });
    asking.join();
    return waiting;
}

bool OtherPc::AwaitMark() const {
    return AwaitTrue([this] { return marked_.load(); });
}

std::vector<std::string> OtherPc::Failures() {
    if (thread_.joinable()) thread_.join();
    return failures_;
}

int64_t BackendPid(const CatalogConnection& catalog) {
    RecordsetPtr rs;
    std::string statement = "SELECT pg_backend_pid()";
    if (!ExecuteSql(catalog, statement, rs)) return 0;
    return static_cast<int64_t>(rs->Number(0));
}
