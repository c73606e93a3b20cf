/*
 * Converts between time text and microseconds. parseTime reads a decimal number with an optional
 * us, ms or s suffix, and a plain number counts as milliseconds. It rejects overflow and any value
 * finer than a microsecond. formatTime writes the largest unit that divides the value exactly, as
 * text that parseTime reads back.
 */
#include "vandro/frontend/time_text.h"

#include "vandro/frontend/error.h"

#include <limits>

namespace vandro::frontend {

namespace {

struct Unit {
    std::string_view suffix;
    uint64_t microseconds;
};

// Longest suffixes first, so "ms" is not read as "s".
constexpr Unit kUnits[] = {{"us", 1}, {"ms", 1000}, {"s", 1000000}};

[[noreturn]] void bad(std::string_view text, const char* why) {
    throw Error("bad time '" + std::string(text) + "': " + why);
}

// A suffix counts only if something comes before it, so a lone "s" keeps its text and then fails
// as a non-digit.
uint64_t unitOf(std::string_view& number) {
    for (const Unit& u : kUnits) {
        if (number.size() > u.suffix.size() &&
            number.substr(number.size() - u.suffix.size()) == u.suffix) {
            number.remove_suffix(u.suffix.size());
            return u.microseconds;
        }
    }
    return 1000; // a plain number counts milliseconds
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

uint64_t parseTime(std::string_view text) {
    std::string_view number = text;
    const uint64_t unit = unitOf(number);
    // Splits at the first dot: "1.5" gives "1" and "5", ".5" and "5." are accepted, and a second
    // dot ends up in the fraction and fails the digit check.
    const size_t dot = number.find('.');
    const std::string_view whole = number.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : number.substr(dot + 1);
    if (whole.empty() && fraction.empty())
        bad(text, "expected a number such as 1.5s, 250ms, 16667us or 40 (ms)");

    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char c : whole) {
        if (!isDigit(c))
            bad(text, "expected a number such as 1.5s, 250ms, 16667us or 40 (ms)");
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // This is value*10+digit <= kMax rearranged so that it cannot overflow itself.
        if (value > (kMax - digit) / 10)
            bad(text, "too large");
        value = value * 10 + digit;
    }
    if (value > kMax / unit)
        bad(text, "too large");
    value *= unit;

    // The fraction must land on whole microseconds: each digit divides the
    // unit by ten, and what it scales must stay an integer.
    uint64_t scale = unit;
    // Trace for "1.5s": value 1000000, scale 100000, so the result is 1500000. For "1.0005ms", the
    // scale goes 100, 10, 1, and then the digit 5 has no whole microsecond left to scale.
    for (char c : fraction) {
        if (!isDigit(c))
            bad(text, "expected a number such as 1.5s, 250ms, 16667us or 40 (ms)");
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (scale % 10 != 0) {
            if (digit != 0)
                bad(text, "finer than a microsecond");
            continue;
        }
        scale /= 10;
        if (value > kMax - digit * scale)
            bad(text, "too large");
        value += digit * scale;
    }
    return value;
}

std::string formatTime(uint64_t microseconds) {
    // Zero is excluded so that it prints as "0ms"; 1500000 gives "1500ms" and 1500 gives "1500us".
    if (microseconds != 0 && microseconds % 1000000 == 0)
        return std::to_string(microseconds / 1000000) + "s";
    if (microseconds % 1000 == 0)
        return std::to_string(microseconds / 1000) + "ms";
    return std::to_string(microseconds) + "us";
}

} // namespace vandro::frontend
