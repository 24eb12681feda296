#pragma once
// The catalogs of a PostgreSQL server, held by one kabuto-install command at a time: two
// commands in two folders whose "settei2.ini" name one server would fill, empty or drop the
// same catalogs, and each one's undo would take out the other's work. The lock is the server's
// own (an advisory lock, taken in the maintenance database "postgres", which is there before
// the catalogs are), held on a connection of its own for the rest of the command, its undo
// included; the server lets go of it when that connection ends, however the tool ends.
#include <string>

enum class ServerLockResult {
    Taken,   // this command holds the catalogs (or held them already)
    Held,    // another command holds them
    Failed,  // the server could not be asked: error says why
};

ServerLockResult TakeServerLock(const std::string& prefix, std::string& error);
