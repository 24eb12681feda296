#pragma once
// A locale that writes numbers with a decimal comma (de_DE.UTF-8), for the tests of what must
// come out the same under every locale. Where the machine has none, it is made with localedef
// into a folder of this test process's own and found through LOCPATH; nothing outside that
// folder changes, and the process's own environment is left as it was.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <string>

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Why the comma locale cannot be had here; "" when it can. Made at the first call.
const std::string& CommaLocaleUnavailable();

// base with what a child process needs to run under the comma locale: LC_ALL, and LOCPATH
// where the locale was made here.
QProcessEnvironment WithCommaLocale(QProcessEnvironment base);

// The C library's locale, every category of it, is the comma locale while this lives (as a
// Qt application takes it from the environment at start); the locale before is put back
// after. Only the test's thread may use the C library's locale meanwhile.
class UnderCommaLocale {
  public:
    UnderCommaLocale();
    ~UnderCommaLocale();
    UnderCommaLocale(const UnderCommaLocale&) = delete;
    UnderCommaLocale& operator=(const UnderCommaLocale&) = delete;
    // True when the switch took: the C library writes 0.5 as "0,5".
    bool Active() const { return active_; }

  private:
    std::string before_;
    bool active_ = false;
};

// Skips the test, saying why, on a machine where the comma locale cannot be made.
#define KABUTO_REQUIRE_COMMA_LOCALE()                                                \
    do {                                                                             \
        if (!CommaLocaleUnavailable().empty())                                       \
            GTEST_SKIP() << "no decimal-comma locale: " << CommaLocaleUnavailable(); \
    } while (false)
