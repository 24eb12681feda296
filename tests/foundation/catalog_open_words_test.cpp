// ctest-labels: db edges
// A SQLite catalog the program cannot open, because of the state of its file or folder, is
// told in the error table's words, as a write that meets the same state is; what the engine
// says about anything else passes as the engine says it.
#include <gtest/gtest.h>

#include <QDir>
#include <string>

#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "installation.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"
#include "support/temp_folder.h"

namespace {

// The catalog named, opened with a statement run on it: the description of its failure.
std::string FailureOf(const std::string& dataSource, const char* catalog, const char* statement) {
    std::string error;
    EXPECT_FALSE(RunCatalogSql(CatalogConnectionString(SqlitePrefix(dataSource), catalog),
                               statement, {}, nullptr, error));
    return error;
}

TEST(CatalogOpenWords, ACatalogThatCannotBeOpenedIsToldInTheErrorTablesWords) {
    TempAppFolder folder;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.File("in-place.sqlite3"))));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder.File("daily.sqlite3"), "", error)) << error;
    const struct {
        const char* what;
        std::string dataSource;
        const char* catalog;
        const char* statement;
        const char* words;
    } cases[] = {
        {"its folder gone", folder.File("gone/"), "daily", "SELECT 1", kErrPathNotFound},
        {"its file gone", folder.Path(), "weekly", "SELECT 1", kErrFileNotFound},
        {"a folder in its file's place", folder.Path(), "in-place", "SELECT 1", kErrPathFileAccess},
        // Anything else the engine says passes as it says it.
        {"a statement the engine cannot read", folder.Path(), "daily", "SELEC 1",
         "near \"SELEC\": syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FailureOf(c.dataSource, c.catalog, c.statement), c.words);
    }
    DisconnectAllCatalogs();
}

}  // namespace
