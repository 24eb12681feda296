#pragma once
// Another PC on the same catalogs: its statement runs on a connection of its own, opened on
// a thread of its own and closed when it has run, and is committed as it runs. On SQLite
// that is a second handle on the catalog file, on PostgreSQL a second session.
#include <string>
#include <vector>

#include "foundation/recordset.h"
#include "foundation/state.h"

// True when the statement ran; otherwise the engine's words in error.
bool RunOnOtherPc(const CatalogConnection& catalog, const std::string& statement,
                  const std::vector<FieldValue>& parameters, std::string& error);
