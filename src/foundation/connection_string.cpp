/*
 * Splits a connection string into fields and reads one back. ParseConnectionString cuts the text
 * at each ';' and keeps every part holding '=' as a key, run through AsciiLowered and trimmed of
 * spaces, with the rest as its value; ConnectionField gives a field's value, or empty text when
 * the key is absent.
 */
#include "foundation/connection_string.h"

#include "platform/ascii_text.h"

ConnectionFields ParseConnectionString(std::string_view text) {
    ConnectionFields fields;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(pos, end - pos);
        const size_t equals = part.find('=');
        if (equals != std::string_view::npos) {
            std::string key = AsciiLowered(part.substr(0, equals));
            while (!key.empty() && key.front() == ' ') key.erase(key.begin());
            while (!key.empty() && key.back() == ' ') key.pop_back();
            // A repeated key keeps its last value. Values are not trimmed, so "Driver = X" gives
            // the key "driver" and the value " X".
            fields[key] = std::string(part.substr(equals + 1));
        }
        pos = end + 1;
    }
    return fields;
}

std::string ConnectionField(const ConnectionFields& fields, const char* key) {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
}
