// ctest-labels: util edges locale
// The number texts that an engine, a file or a stored condition reads come out the same under a
// locale that writes a decimal comma as under "C", without the program's own switch of the C
// library's numbers (these tests never make it): every conversion follows no locale. The two
// conversions every other one rests on read and write as strtod and printf do in "C".
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "foundation/recordset.h"
#include "foundation/text_utils.h"
#include "platform/application.h"
#include "platform/number_format.h"
#include "portfolio/portfolio_file.h"
#include "support/comma_locale.h"

namespace {

// The "C" locale as an object, for strtod and printf as they read and write there whatever the
// process's locale is.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

std::string PrintedInC(const char* format, double value) {
    const locale_t before = uselocale(CLocale());
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    uselocale(before);
    return text;
}

// A double as a text that tells every bit apart, for comparing results.
std::string Exact(double value) {
    return PrintedInC("%a", value);
}

struct Conversion {
    const char* name;
    std::function<std::string()> result;
    const char* expected;  // under "C"
};

const Conversion kConversions[] = {
    {"PlainNumber of a price", [] { return PlainNumber(1234.5); }, "1234.5"},
    {"PlainNumber of a large value", [] { return PlainNumber(1e20); }, "100000000000000000000"},
    {"FormatNumber with two decimals", [] { return FormatNumber(1.005, "0.00"); }, "1.01"},
    {"FormatNumber grouped", [] { return FormatNumber(-1234.5, "#,##0.0"); }, "-1,234.5"},
    {"RoundDecimalHalfAway near a half", [] { return PlainNumber(RoundDecimalHalfAway(1.005, 2)); },
     "1.01"},
    {"ValNumber", [] { return PlainNumber(ValNumber(" -139.4x")); }, "-139.4"},
    {"NumericValue of a bound", [] { return PlainNumber(NumericValue("1.5")); }, "1.5"},
    {"NumericValue grouped", [] { return PlainNumber(NumericValue("1,234.5")); }, "1234.5"},
    {"FieldNumber of a stored text",
     [] { return PlainNumber(FieldNumber(FieldValue(std::string("139.4")))); }, "139.4"},
    {"FieldText of a stored number", [] { return FieldText(FieldValue(139.4)); }, "139.4"},
    {"PF.txt number", [] { return PfNumberText(612.5); }, " 612.5 "},
    {"PF.txt fraction", [] { return PfNumberText(-0.00001); }, "-.00001 "},
    {"PF.txt exponent", [] { return PfNumberText(1.5e20); }, " 1.5E+20 "},
};

TEST(NumberTextsUnderCommaLocale, EveryConversionGivesWhatItGivesUnderC) {
    KABUTO_REQUIRE_COMMA_LOCALE();
    for (const Conversion& c : kConversions) EXPECT_EQ(c.result(), c.expected) << c.name;
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    for (const Conversion& c : kConversions) EXPECT_EQ(c.result(), c.expected) << c.name;
}

TEST(NumberTextsUnderCommaLocale, ANumberIsReadAsStrtodReadsItInC) {
    KABUTO_REQUIRE_COMMA_LOCALE();
    const char* const texts[] = {
        "139.4", "  -0.5", "+2", "\t7e3 rest", "1.", ".5", "1e", "1e+", "-0",
        "1,5",  // stops at the comma
        "", "x", "- 5", "--5", "+-5", "-+5",
        // Beyond the largest double and below the smallest, however the digits put it.
        "1e400", "-1e400", "1e-400", "-1e-400", "2e-324", "4e-324", "0.000e999", "00000.0001e400",
        "123456789012345678901234567890e-400", "1e999999999999999999999",
        "1e-999999999999999999999",
        "179769313486231580793728971405303415079934132710037826936"
        "173778980444968292764750946649017977587207096330286416692"
        "887910946555547851940402630657488671505820681908902000708"
        "383676273854845817711531764475730270069855571366959622842"
        "914819860834936475292719074168444365510704342711559699508"
        "0930303938306",
        "inf", "-Infinity", "nan", "NAN"};
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    for (const char* text : texts) {
        const double read = strtod_l(text, nullptr, CLocale());
        const double ours = TextToNumber(text);
        if (std::isnan(read))
            EXPECT_TRUE(std::isnan(ours)) << text;
        else
            EXPECT_EQ(Exact(ours), Exact(read)) << text;
    }
}

TEST(NumberTextsUnderCommaLocale, ANumberIsWrittenAsPrintfWritesItInC) {
    KABUTO_REQUIRE_COMMA_LOCALE();
    const struct {
        std::chars_format format;
        int precision;
        const char* printf;
    } forms[] = {{std::chars_format::general, 17, "%.17g"},
                 {std::chars_format::general, 15, "%.15g"},
                 {std::chars_format::scientific, 15, "%.15e"},
                 {std::chars_format::fixed, 6, "%.6f"}};
    const double values[] = {128.5, 0.1 + 0.2, 139.4, -0.0,     1e20,
                             1e300, 5e-324,    -2.5,  INFINITY, -INFINITY};
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    for (const auto& form : forms)
        for (const double value : values)
            EXPECT_EQ(NumberToText(value, form.format, form.precision),
                      PrintedInC(form.printf, value))
                << form.printf << " " << Exact(value);
}

// The program and the tool switch the C library's numbers back to "C" once their application
// object has taken the user's locale.
TEST(NumberTextsUnderCommaLocale, TheProgramsSwitchKeepsTheCLibrarysNumbersInC) {
    KABUTO_REQUIRE_COMMA_LOCALE();
    const UnderCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    KeepCNumbers();
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ(text, "0.5");
    EXPECT_EQ(std::strtod("139.4", nullptr), 139.4);
}

}  // namespace
