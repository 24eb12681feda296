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
    return AwaitTrue([&] {
        RecordsetPtr rs;
        std::string error;
        return RunCatalogSql(connectionString_,
                             "SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND NOT granted", {pid},
                             &rs, error) &&
               rs->Number(0) > 0;
    });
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
