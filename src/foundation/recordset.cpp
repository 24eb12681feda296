/*
 * Converts variant field values to text and numbers, and serves the current row of a Recordset
 * that holds all its rows in memory. A lookup by name first turns the name into an index by a
 * linear scan, then goes through the same checks as a lookup by index: closed, no current row,
 * then an index past the row.
 */
#include "foundation/recordset.h"

#include <cmath>
#include <stdexcept>

#include "foundation/error_texts.h"
#include "platform/ascii_text.h"
#include "platform/number_format.h"

bool IsNull(const FieldValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

std::string FieldText(const FieldValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
    if (const auto* number = std::get_if<double>(&value)) return PlainNumber(*number);
    return "";
}

double FieldNumber(const FieldValue& value) {
    if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
    if (const auto* number = std::get_if<double>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return ValNumber(*text);
    return 0.0;
}

// An int64 is converted to double even beyond 2^53, where it may round. Text is never parsed here,
// unlike in FieldNumber.
std::optional<double> FiniteFieldNumber(const FieldValue& value) {
    if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
    const auto* number = std::get_if<double>(&value);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return *number;
}

Recordset::Recordset(std::vector<std::string> fieldNames, std::vector<std::vector<FieldValue>> rows)
    : names_(std::move(fieldNames)), rows_(std::move(rows)) {}

// Bof and Eof both read true afterwards because rows_ is empty, but Field throws the closed error
// before it tests either.
void Recordset::Close() {
    open_ = false;
    rows_.clear();
    position_ = 0;
}

int Recordset::FieldIndex(std::string_view name) const {
    // Names are scanned in order, so of two names that differ only in case, the earlier one is
    // always found.
    for (size_t i = 0; i < names_.size(); ++i)
        if (SameAsciiNoCase(names_[i], name)) return static_cast<int>(i);
    return -1;
}

const FieldValue& Recordset::Field(int index) const {
    if (!open_) throw std::runtime_error(kErrObjectClosed);
    if (Bof() || Eof()) throw std::out_of_range(kErrNoCurrentRecord);
    // A field past the row is the program's own subscript error, in its own words.
    const std::vector<FieldValue>& row = rows_[position_];
    // The index is checked against this row's own length, not against FieldCount, so a short row
    // throws here.
    if (index < 0 || static_cast<size_t>(index) >= row.size())
        throw std::out_of_range(kErrSubscriptOutOfRange);
    return row[static_cast<size_t>(index)];
}

const FieldValue& Recordset::Field(std::string_view name) const {
    const int index = FieldIndex(name);
    // An unknown name throws this error even on a closed recordset, before Field(int) makes its
    // closed and current-row checks.
    if (index < 0) throw std::out_of_range(kErrItemNotFound);
    return Field(index);
}
