#include "support/turkish_locale.h"

#include <cctype>

namespace {

bool KeepsCapitalI() {
    return std::tolower('I') != 'i';
}

constexpr LocaleRecipe kTurkish{kTurkishLocale, "tr_TR", KeepsCapitalI};

}  // namespace

const std::string& TurkishLocaleUnavailable() {
    return MadeLocaleUnavailable(kTurkish);
}

UnderTurkishLocale::UnderTurkishLocale() : UnderMadeLocale(kTurkish) {}
