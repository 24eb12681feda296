#pragma once
// A locale that writes numbers with a decimal comma (de_DE.UTF-8), for the tests of what must
// come out the same under every locale; made as support/made_locale.h makes every test locale.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <string>

#include "support/made_locale.h"

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Why the comma locale cannot be had here; "" when it can. Made at the first call.
const std::string& CommaLocaleUnavailable();

// base with what a child process needs to run under the comma locale: LC_ALL, and LOCPATH
// where the locale was made here.
QProcessEnvironment WithCommaLocale(QProcessEnvironment base);

// The C library's locale is the comma locale while this lives; Active() when the C library
// then writes 0.5 as "0,5".
class UnderCommaLocale : public UnderMadeLocale {
  public:
    UnderCommaLocale();
};

// Skips the test, saying why, on a machine where the comma locale cannot be made.
#define KABUTO_REQUIRE_COMMA_LOCALE()                                                \
    do {                                                                             \
        if (!CommaLocaleUnavailable().empty())                                       \
            GTEST_SKIP() << "no decimal-comma locale: " << CommaLocaleUnavailable(); \
    } while (false)
