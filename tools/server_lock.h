#pragma once
// The catalogs of a PostgreSQL server, held by one kabuto-install command at a time: two
// commands in two folders whose "settei2.ini" name one server would fill, empty or drop the
// same catalogs, and each one's undo would take out the other's work. The lock is the server's
// own (an advisory lock), taken in the installation's user catalog, where every role of the
// installation connects, so that it asks for no right the commands did not need before; every
// command on those catalogs, from any folder, comes to the same lock there. It is held on a
// connection of its own for the rest of the command, its undo included, and the server lets go
// of it when that connection ends, however the tool ends.
//
// A create makes catalogs that may not be there yet, from the database "postgres", where it
// makes them: it takes the same lock there first, so that two creates of catalogs not made yet
// come one after the other, and takes the one in the user catalog as soon as it is there.
#include <string>
#include <vector>

enum class ServerLockResult {
    Taken,   // this command holds the catalogs (or held them already)
    Held,    // another command holds them
    Failed,  // the server could not be asked: error says why
};

// Takes the lock of the catalogs the prefix names. A creating command takes it in "postgres"
// too, and while the user catalog is not made yet holds them by that one alone. On Held or
// Failed, what this call took is let go of again.
ServerLockResult TakeServerLock(const std::string& prefix, bool creating, std::string& error);
// Lets go of the locks taken (for a put-back that held them for a command ended earlier).
void ReleaseServerLock();
// Lets go of the lock taken in catalog, which is about to be dropped: a database is dropped
// only with no one connected. The lock in "postgres" stays.
void LetGoOfCatalogLock(const std::string& catalog);

// A session of the server connected to one of the catalogs, as the server shows it.
struct ServerSession {
    std::string Catalog;
    std::string Address;  // the client's address; "local" for the server's own socket; "" when
                          // the server does not show it to this role
    std::string Program;  // its application name
    std::string Role;
};
// The sessions connected to the catalogs other than this command's own: its lock's and those
// whose server processes are named in ours. Asked on a connection of the lock, which must be
// held.
bool OtherSessions(const std::vector<std::string>& catalogs, const std::vector<int>& ours,
                   std::vector<ServerSession>& found, std::string& error);
