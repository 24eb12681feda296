#include "platform/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>

namespace {

// Whether a decimal number that does not fit a double (digits with at most one point, then
// an optional exponent, as std::from_chars matched it) is too large rather than too small.
bool BeyondLargest(std::string_view number) {
    const size_t exponentAt = number.find_first_of("eE");
    const std::string_view digits = number.substr(0, exponentAt);
    // The power of ten of the first digit that is not 0.
    int64_t power = 0;
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) {
        power = static_cast<int64_t>(whole.size() - firstWhole) - 1;
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = digits.substr(point + 1);
        power = -static_cast<int64_t>(fraction.find_first_not_of('0')) - 1;
    }
    if (exponentAt == std::string_view::npos) return power >= 0;
    std::string_view exponent = number.substr(exponentAt + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] =
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), value);
    // An exponent past any integer decides alone.
    if (error == std::errc::result_out_of_range) return !negative;
    return (negative ? power - value : power + value) >= 0;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places, as an
// integer-part text and a fraction text of exactly `decimals` digits. The value is finite:
// "inf" and "nan" have no exponent to read.
void RoundedDigits(double value, int decimals, std::string& integerPart, std::string& fraction) {
    // Rounding works on the value's 15-significant-digit decimal form, so 1.005 rounds up
    // as it reads.
    const std::string text = NumberToText(std::fabs(value), std::chars_format::scientific, 15);
    // text: d.ddddddddddddddde±XX
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);
    // Round the 16-digit mantissa to 15 significant digits first.
    std::string digits = mantissa.substr(0, 15);
    int pointPos = exponent + 1;  // digits before the decimal point
    auto roundUp = [](std::string& d) {
        int i = static_cast<int>(d.size()) - 1;
        while (i >= 0) {
            if (d[i] == '9') {
                d[i] = '0';
                --i;
            } else {
                ++d[i];
                return false;
            }
        }
        d.insert(d.begin(), '1');
        return true;
    };
    if (mantissa.size() > 15 && mantissa[15] >= '5') {
        if (roundUp(digits)) ++pointPos;
    }
    // Place the digits around the point.
    if (pointPos <= 0) {
        digits.insert(0, static_cast<size_t>(-pointPos) + 1, '0');
        pointPos = 1;
    }
    if (static_cast<int>(digits.size()) < pointPos + decimals + 1)
        digits.append(pointPos + decimals + 1 - digits.size(), '0');
    std::string kept = digits.substr(0, pointPos + decimals);
    if (digits[pointPos + decimals] >= '5') {
        if (roundUp(kept)) ++pointPos;
    }
    integerPart = kept.substr(0, pointPos);
    fraction = kept.substr(pointPos);
    const size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "" : integerPart.substr(firstNonZero);
}

// Powers of ten that a double holds exactly, for the places the arithmetic rounding takes.
constexpr double kPlaceScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
// Below this many units of the last place the value's decimal form (15 significant digits)
// lies within 1e-7 of a unit of its binary value, so a fraction more than kTieMargin from a
// half rounds the same way on either form.
constexpr double kClearUnits = 1e7;
constexpr double kTieMargin = 1e-6;

// |value| rounded to `decimals` places as RoundedDigits rounds it, worked out on the binary
// value where that cannot differ from the decimal form; nothing when the value lies too close
// to a half or is too large. The whole count of units and the power of ten are exact, so
// their quotient is the double nearest the rounded decimal, as reading its digits gives.
std::optional<double> ClearlyRoundedMagnitude(double magnitude, int decimals) {
    if (decimals < 0 || decimals >= static_cast<int>(std::size(kPlaceScale))) return {};
    const double scale = kPlaceScale[decimals];
    const double units = magnitude * scale;
    if (!(units < kClearUnits)) return {};
    // Truncation is the floor of a value that is not negative, and without SSE4.1 it is a
    // few instructions where std::floor is a call.
    const double whole = static_cast<double>(static_cast<int64_t>(units));
    const double fraction = units - whole;
    if (std::fabs(fraction - 0.5) <= kTieMargin) return {};
    return (fraction > 0.5 ? whole + 1 : whole) / scale;
}

bool IsPlaceholder(char c) {
    return c == '0' || c == '#';
}

}  // namespace

std::string NumberToText(double value, std::chars_format format, int precision) {
    // Room for every digit of the largest double in the fixed form.
    char buffer[std::numeric_limits<double>::max_exponent10 + 64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

double TextToNumber(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) return 0.0;
    text.remove_prefix(start);
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    // from_chars takes a '-' of its own; strtod reads no second sign.
    if (text.empty() || text.front() == '-' || text.front() == '+') return 0.0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) return 0.0;
    if (error == std::errc::result_out_of_range) {
        const std::string_view number = text.substr(0, static_cast<size_t>(end - text.data()));
        value = BeyondLargest(number) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::string FormatNumber(double value, std::string_view format) {
    // Infinity and NaN have no digits to place.
    if (!std::isfinite(value)) return {};
    // A percent format shows hundredths: 0.1 is "10.0%".
    if (format.ends_with('%')) value *= 100;
    const size_t point = format.find('.');
    std::string_view integerFormat = format.substr(0, point);
    std::string_view fractionFormat =
        point == std::string_view::npos ? std::string_view{} : format.substr(point + 1);

    // Thousands grouping: a comma with a placeholder on each side.
    bool grouping = false;
    std::string integerPattern;
    for (size_t i = 0; i < integerFormat.size(); ++i) {
        const char c = integerFormat[i];
        if (c == ',' && i > 0 && i + 1 < integerFormat.size() &&
            IsPlaceholder(integerFormat[i - 1]) && IsPlaceholder(integerFormat[i + 1])) {
            grouping = true;
            continue;
        }
        integerPattern.push_back(c);
    }
    int decimals = 0;
    for (char c : fractionFormat)
        if (IsPlaceholder(c)) ++decimals;

    std::string integerDigits, fractionDigits;
    RoundedDigits(value, decimals, integerDigits, fractionDigits);
    const bool negative = value < 0 && (!integerDigits.empty() ||
                                        fractionDigits.find_first_not_of('0') != std::string::npos);

    // Integer part: fill placeholders from the right; surplus digits go with the leftmost.
    std::string integerText;
    int digitIndex = static_cast<int>(integerDigits.size()) - 1;
    int placeholdersLeft = 0;
    for (char c : integerPattern)
        if (IsPlaceholder(c)) ++placeholdersLeft;
    std::string reversed;
    for (int i = static_cast<int>(integerPattern.size()) - 1; i >= 0; --i) {
        const char c = integerPattern[i];
        if (!IsPlaceholder(c)) {
            reversed.push_back(c);
            continue;
        }
        --placeholdersLeft;
        if (placeholdersLeft == 0) {
            // The leftmost placeholder takes every remaining digit.
            if (digitIndex < 0 && c == '0') reversed.push_back('0');
            while (digitIndex >= 0) reversed.push_back(integerDigits[digitIndex--]);
        } else if (digitIndex >= 0) {
            reversed.push_back(integerDigits[digitIndex--]);
        } else if (c == '0') {
            reversed.push_back('0');
        }
    }
    integerText.assign(reversed.rbegin(), reversed.rend());
    if (grouping) {
        // Group the leading run of digits (literals do not occur in grouped formats).
        std::string grouped;
        const int n = static_cast<int>(integerText.size());
        for (int i = 0; i < n; ++i) {
            grouped.push_back(integerText[i]);
            const int remaining = n - 1 - i;
            if (remaining > 0 && remaining % 3 == 0) grouped.push_back(',');
        }
        integerText = grouped;
    }

    std::string fractionText;
    if (point != std::string_view::npos) {
        // Optional trailing digits ("#") are dropped when zero.
        int lastForced = -1, placeholder = 0;
        for (char c : fractionFormat) {
            if (c == '0') lastForced = placeholder;
            if (IsPlaceholder(c)) ++placeholder;
        }
        int keep = decimals;
        while (keep > lastForced + 1 && keep > 0 && fractionDigits[keep - 1] == '0') --keep;
        placeholder = 0;
        fractionText.push_back('.');
        for (char c : fractionFormat) {
            if (IsPlaceholder(c)) {
                if (placeholder < keep) fractionText.push_back(fractionDigits[placeholder]);
                ++placeholder;
            } else {
                fractionText.push_back(c);
            }
        }
    }
    return (negative ? "-" : "") + integerText + fractionText;
}

std::string WholeNumberText(double whole) {
    return FormatNumber(std::trunc(whole), "0");
}

double RoundDecimalHalfAway(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (const std::optional<double> magnitude = ClearlyRoundedMagnitude(std::fabs(value), decimals))
        return value < 0 ? -*magnitude : *magnitude;
    std::string integerDigits, fractionDigits;
    RoundedDigits(value, decimals, integerDigits, fractionDigits);
    const std::string text = (integerDigits.empty() ? "0" : integerDigits) + "." + fractionDigits;
    const double magnitude = TextToNumber(text);
    return value < 0 ? -magnitude : magnitude;
}

double ValNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number.push_back(text[i++]);
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number.push_back(c);
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            number.push_back(c);
        } else if (c != ' ') {
            break;
        }
    }
    return number.empty() ? 0.0 : TextToNumber(number);
}

std::string PlainNumber(double value) {
    if (!std::isfinite(value)) return {};
    std::string text = NumberToText(value, std::chars_format::general, 15);
    if (text.find('e') == std::string::npos) return text;
    // The fixed form of a large value has up to 309 digits before the point.
    text = NumberToText(value, std::chars_format::fixed, 6);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}
