#pragma once
// The persistent connections of the catalogs: one Qt connection per connection string and
// thread, opened on first use and kept until it is closed. Each function works on the
// calling thread's connections.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error_texts.h"

class QSqlDatabase;

// The connections opened or tried, refused ones among them, on every thread since the
// program started: each costs a server a sign-in. For the tests and benchmarks.
uint64_t ConnectionAttempts();

// Opens (or reuses) the connection of a catalog; false with the description in error.
bool ConnectCatalog(std::string_view connectionString, std::string& error);
// Closes the persistent connection of one catalog, when it is open.
void DisconnectCatalog(std::string_view connectionString);
// Closes every catalog's connection.
void DisconnectAllCatalogs();
// Closes the connections of the SQLite catalogs only; those of a server stay open.
void DisconnectFileCatalogs();
// The connection strings of the catalogs this thread has an open connection of.
std::vector<std::string> ConnectedCatalogs();

// What the program holds idle on a server, let go one step at a time when the server refuses
// a connection for want of free slots: true when something was let go, so that one more try
// may succeed. Installed by the database road, which knows the idle holders; connectionString
// names the catalog asked for.
using IdleSlotsRelease = bool (*)(std::string_view connectionString);
void SetIdleSlotsRelease(IdleSlotsRelease release);

// The open connection of a catalog in db: opened on first use, and opened anew when the
// server has ended it or it was closed for an answer that did not come. Not inside the
// owner's transaction: then every statement fails with kTransactionLostMessage until the
// owner rolls back, so that none of them runs outside the transaction it belongs to. The same
// holds, without a word, for a transaction SQLite rolled back by itself
// (kTransactionEndedMessage).
// False with the description in error.
bool OpenQtConnection(std::string_view connectionString, QSqlDatabase& db, std::string& error);

// The owner's transaction on the calling thread's connection of a catalog: open from a
// BEGIN that succeeded to the COMMIT or ROLLBACK that ran.
void MarkTransaction(std::string_view connectionString, bool open);
bool InOwnTransaction(std::string_view connectionString);
// The connection strings of the catalogs the owner has a transaction open on.
std::vector<std::string> OwnTransactions();
// Whether the owner's transaction on the catalog has lost its connection, or been rolled back
// by SQLite itself, and the user has heard so already. One loss is told once: the first failure
// asked about a lost transaction counts as its telling, and the statements after it fail without a
// word until the owner rolls back. False when the transaction's connection is whole, or there is
// none.
// With telling false, only whether it has been told, this failure not counting as its telling.
bool TransactionLossTold(std::string_view connectionString, bool telling = true);
// Whether the owner's transaction on the catalog has lost its server connection: the server
// has rolled it back, and the user hears so in kTransactionLostMessage, which says as much.
bool TransactionConnectionLost(std::string_view connectionString);
// After the loss of a server connection has been told, until the program next waits for the
// user or connects to a server again: a server that cannot be reached is that same failure,
// which the user has heard of already (the rollback, the list read again after the job, the
// session check of the next statement).
void NoteServerLossTold();
bool ServerLossTold();
// The server cannot be reached while the owner has transactions open on this thread: they are
// lost with it. Counts their loss as told, and the server's.
void NoteOwnTransactionsLost();
// A rollback of a transaction whose connection was lost: the server has already rolled it
// back, so the connection is only closed (the next statement opens it anew) and true comes
// back; one SQLite rolled back by itself is only forgotten. False when the transaction's connection
// is whole, or there is none.
bool ForgetLostTransaction(std::string_view connectionString);
