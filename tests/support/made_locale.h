#pragma once
// A locale of the C library for the tests of what must come out the same under every locale.
// Where the machine has none of that name, it is made with localedef into a folder of this test
// process's own and found through LOCPATH; nothing outside that folder changes, and the
// process's own environment is left as it was. Each locale is made once per process.
#include <QProcessEnvironment>
#include <string>

struct LocaleRecipe {
    const char* name;    // as setlocale takes it: "de_DE.UTF-8"
    const char* source;  // the locale source localedef reads: "de_DE"
    // True when the C library, switched to the locale, shows the trait a test needs of it.
    bool (*showsTrait)();
};

// Why the locale cannot be had here; "" when it can. Made at the first call.
const std::string& MadeLocaleUnavailable(const LocaleRecipe& recipe);

// base with what a child process needs to run under the locale: LC_ALL, and LOCPATH where the
// locale was made here.
QProcessEnvironment WithMadeLocale(const LocaleRecipe& recipe, QProcessEnvironment base);

// The C library's locale, every category of it, is the recipe's while this lives (as a Qt
// application takes it from the environment at start); the locale before is put back after.
// Only the test's thread may use the C library's locale meanwhile.
class UnderMadeLocale {
  public:
    explicit UnderMadeLocale(const LocaleRecipe& recipe);
    ~UnderMadeLocale();
    UnderMadeLocale(const UnderMadeLocale&) = delete;
    UnderMadeLocale& operator=(const UnderMadeLocale&) = delete;
    // True when the switch took and the locale shows its trait.
    bool Active() const { return active_; }

  private:
    std::string before_;
    bool active_ = false;
};
