#pragma once
// SQLite catalogs: a catalog is the file DIR/NAME.sqlite3 behind a QSQLITE connection, and
// its statements run on that connection's own sqlite3 handle.
#include <string>
#include <vector>

#include "foundation/connection_string.h"
#include "foundation/number_rows.h"
#include "foundation/recordset.h"

class QSqlDatabase;
struct sqlite3;

inline constexpr const char* kSqliteDriver = "QSQLITE";

// Points db, a new QSQLITE connection, at the file of catalog in the folder that "Data
// Source" names, with the connection's options; false with the reason in error when there
// is no such file.
bool SetUpSqliteConnection(const ConnectionFields& fields, const std::string& catalog,
                           QSqlDatabase& db, std::string& error);

// The sqlite3 handle of an open connection, or nullptr when it is not a SQLite one.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// The description of the handle's last failure: SQLite's own, except that what the state of
// the disk or the catalog's folder causes (a full disk, a read-only file or folder, a file
// that cannot be opened or made, a folder moved away, an I/O error) is told in the words of
// the file errors, whichever write met it.
std::string SqliteErrorText(sqlite3* handle);
// Whether db's catalog was opened read-only, its file or folder refusing writes then, and both
// take writes now, with nothing read or written on it: a connection opened anew would write.
bool SqliteWritableAgain(const QSqlDatabase& db);
// The description of a failed open of db, a QSQLITE connection, in the same words.
std::string SqliteOpenErrorText(const QSqlDatabase& db);

// Finalizes the statements kept prepared on db's handle: before the connection closes.
void ForgetSqliteStatements(const QSqlDatabase& db);

// Runs one statement with its parameters bound in order to the "?" markers; the rows go
// into recordset when one is asked for. False with SQLite's description in error.
bool RunOnSqlite(sqlite3* handle, const std::string& statement,
                 const std::vector<FieldValue>& parameters, RecordsetPtr* recordset,
                 std::string& error);
// The same for a statement whose fields are all read as numbers, into rows.
bool ReadNumbersOnSqlite(sqlite3* handle, const std::string& statement,
                         const std::vector<FieldValue>& parameters, NumberRows& rows,
                         std::string& error);
