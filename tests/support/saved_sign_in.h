#pragma once
// Saves a sign-in into "Settei.ini" as the sign-in window does, so that the next start
// signs in without asking; the settings record is left as a fresh run has it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings.h"
#include "foundation/state.h"

inline void SaveSignIn(const std::string& id, const std::string& password) {
    LogonPair pair{id, password};
    LoadSettei(pair);
    pair = {id, password};
    ASSERT_TRUE(SaveSettei(pair));
    Settei() = SetteiState{};
}
