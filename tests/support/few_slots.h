#pragma once
// The program on a shared PostgreSQL server that grants its user only a few connections: a
// role that may reach every catalog of a market, which the server grants at most a given
// number of connections, as a shared server with few free slots does; the refusal is of the
// same kind. The market's own login keeps its rights beside it.
#include <string>

// The role, allowed into every catalog of the market behind prefix (the market's own login).
// False with the engine's words in error.
bool GrantFewSlotsRole(const std::string& prefix, std::string& error);
// From here on the program reaches the catalogs through the role, which the server grants at
// most limit connections (-1: as many as it has). Every connection the program holds is let go
// first, since a new limit counts only the connections made after it.
bool LimitFewSlotsRole(const std::string& prefix, int limit, std::string& error);
// The program's own login again, which the server grants what it has.
void SignInWithoutLimit(const std::string& prefix);
// The connection prefix of the role on the server behind prefix.
std::string FewSlotsPrefix(const std::string& prefix);
