#include "platform/run_time_errors.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "platform/number_format.h"

namespace {

// The program throws the standard types too (an index out of range, a type mismatch, an
// overflow), but always with a text of its own table, and all of those are Japanese, as
// are the file system's descriptions it passes on. The standard library says what failed
// in plain ASCII: by its text an error is told to be the library's.
bool IsPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The library's number conversions name themselves when a number does not fit the type.
bool IsConversion(std::string_view text) {
    constexpr std::array<std::string_view, 8> kConversions = {"stoi",   "stol", "stoul", "stoll",
                                                              "stoull", "stof", "stod",  "stold"};
    return std::find(kConversions.begin(), kConversions.end(), text) != kConversions.end();
}

template <typename T>
bool Is(const std::exception& error) {
    return dynamic_cast<const T*>(&error) != nullptr;
}

}  // namespace

std::string ErrorDescription(const std::exception& error) {
    const std::string_view text = error.what();
    if (!IsPlainAscii(text)) return std::string(text);
    if (Is<std::bad_alloc>(error) || Is<std::length_error>(error)) return kErrOutOfMemory;
    if (Is<std::out_of_range>(error))
        return IsConversion(text) ? kNumberOverflowText : kErrSubscriptOutOfRange;
    if (Is<std::invalid_argument>(error) || Is<std::bad_variant_access>(error))
        return kErrTypeMismatch;
    if (Is<std::overflow_error>(error)) return kNumberOverflowText;
    if (Is<std::bad_function_call>(error)) return kErrObjectNotSet;
    // Anything else, a runtime_error above all, carries a database server's or driver's
    // own words: they say what failed, and are shown as they are.
    return std::string(text);
}
