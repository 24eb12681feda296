/*
 * Fills in made_locale's recipe for the comma locale, and each entry point below passes that
 * recipe on.
 */
#include "support/comma_locale.h"

#include <cstdio>

namespace {

// With a decimal comma, "%.1f" writes 0.5 as "0,5", which fits the buffer.
bool WritesDecimalComma() {
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return std::string(text) == "0,5";
}

constexpr LocaleRecipe kComma{kCommaLocale, "de_DE", WritesDecimalComma};

}  // namespace

const std::string& CommaLocaleUnavailable() {
    return MadeLocaleUnavailable(kComma);
}

QProcessEnvironment WithCommaLocale(QProcessEnvironment base) {
    return WithMadeLocale(kComma, std::move(base));
}

UnderCommaLocale::UnderCommaLocale() : UnderMadeLocale(kComma) {}
