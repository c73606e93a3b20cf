/*
 * Writes JSON text by hand. jsonString escapes a string, and JsonObject appends members as "key":
 * value lines joined by commas, then wraps them in braces in str.
 */
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vandro::frontend {

std::string jsonString(std::string_view value) {
    std::string out = "\"";
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Quote, backslash and the common control characters get their short escapes.
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", u);
                out += escape;
            } else {
                out += c; // UTF-8 passes through as it is
            }
        }
    }
    return out + '"';
}

JsonObject& JsonObject::member(std::string_view key, const std::string& value) {
    // A comma goes only between members, never after the last one.
    if (!members_.empty())
        members_ += ",\n";
    members_ += "  " + jsonString(key) + ": " + value;
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view value) {
    return member(key, jsonString(value));
}

JsonObject& JsonObject::integer(std::string_view key, int64_t value) {
    return member(key, std::to_string(value));
}

JsonObject& JsonObject::unsignedInteger(std::string_view key, uint64_t value) {
    return member(key, std::to_string(value));
}

JsonObject& JsonObject::real(std::string_view key, double value) {
    if (!std::isfinite(value))
        return null(key);
    // to_chars, unlike printf, ignores the locale's decimal comma. Plain
    // decimals read best; the extremes that would run long get an exponent.
    char buffer[64];
    // Fixed notation, unless it does not fit in 64 chars, e.g. 1e300, in which case the shortest
    // form, with an exponent, is used.
    auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (done.ec != std::errc())
        done = std::to_chars(buffer, buffer + sizeof buffer, value);
    return member(key, std::string(buffer, done.ptr));
}

JsonObject& JsonObject::null(std::string_view key) {
    return member(key, "null");
}

std::string JsonObject::str() const {
    // An empty object prints as "{}" plus a newline.
    return members_.empty() ? "{}\n" : "{\n" + members_ + "\n}\n";
}

} // namespace vandro::frontend
