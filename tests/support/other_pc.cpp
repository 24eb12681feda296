#include "support/other_pc.h"

#include <thread>

#include "foundation/connection_registry.h"
#include "foundation/database.h"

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
