#pragma once
// A Turkish locale (tr_TR.UTF-8), whose C library lowers no "I" to "i" nor raises "i" to "I":
// for the tests of ASCII names and keywords that must compare alike under every locale. Made as
// support/made_locale.h makes every test locale.
#include <gtest/gtest.h>

#include <string>

#include "support/made_locale.h"

inline constexpr const char* kTurkishLocale = "tr_TR.UTF-8";

// Why the Turkish locale cannot be had here; "" when it can. Made at the first call.
const std::string& TurkishLocaleUnavailable();

// The C library's locale is the Turkish locale while this lives; Active() when the C library
// then keeps "I" from lowering to "i".
class UnderTurkishLocale : public UnderMadeLocale {
  public:
    UnderTurkishLocale();
};

// Skips the test, saying why, on a machine where the Turkish locale cannot be made.
#define KABUTO_REQUIRE_TURKISH_LOCALE()                                          \
    do {                                                                         \
        if (!TurkishLocaleUnavailable().empty())                                 \
            GTEST_SKIP() << "no Turkish locale: " << TurkishLocaleUnavailable(); \
    } while (false)
