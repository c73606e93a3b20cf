/*
 * Parses a fixed-layout UTC date by moving one cursor left to right over fixed-width digit fields
 * and separators, throwing through badDate at the first mismatch. The clock part and the trailing
 * Z are optional. Ranges are checked only after the whole text has been consumed. Days since 1970
 * are then counted year by year and turned into microseconds.
 */
#include "vandro/frontend/date_text.h"

#include "vandro/frontend/error.h"

#include <string>

namespace vandro::frontend {

namespace {

[[noreturn]] void badDate(std::string_view text, const char* why) {
    throw Error("bad date '" + std::string(text) + "': " + why);
}

constexpr const char* kForm = "expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (UTC)";

// The number of `digits` digits at `at`, which moves past them.
int field(std::string_view text, size_t& at, size_t digits) {
    // Checks the length before reading, so a cut-off date such as "2024-1" fails here instead of
    // reading past the end.
    if (at + digits > text.size())
        badDate(text, kForm);
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            badDate(text, kForm);
        value = value * 10 + (c - '0');
    }
    at += digits;
    return value;
}

void expect(std::string_view text, size_t& at, char separator) {
    if (at >= text.size() || text[at] != separator)
        badDate(text, kForm);
    ++at;
}

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1970-01-01 to the date, years from 1970 on.
int64_t daysSinceEpoch(int year, int month, int day) {
    // Days before each month in a common year; the leap day is added separately below.
    static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int64_t days = 0;
    for (int y = 1970; y < year; ++y)
        days += leap(y) ? 366 : 365;
    // Example: for 2024-03-01, the years 1970 to 2023 give 19723 days (13 of them leap years),
    // March adds 59 + 1, and day 1 adds 0, for 19783.
    days += kBefore[month - 1] + (month > 2 && leap(year) ? 1 : 0);
    return days + day - 1;
}

} // namespace

int64_t parseDate(std::string_view text) {
    size_t at = 0;
    const int year = field(text, at, 4);
    expect(text, at, '-');
    const int month = field(text, at, 2);
    expect(text, at, '-');
    const int day = field(text, at, 2);
    int hour = 0, minute = 0, second = 0;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        ++at;
        hour = field(text, at, 2);
        expect(text, at, ':');
        minute = field(text, at, 2);
        if (at < text.size() && text[at] == ':') {
            ++at;
            second = field(text, at, 2);
        }
    }
    if (at < text.size() && text[at] == 'Z')
        ++at;
    if (at != text.size())
        badDate(text, kForm);
    // February allows 29 here; the check below refuses the 29th in years that are not leap years.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970)
        badDate(text, "the clock starts in 1970");
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
        (month == 2 && day == 29 && !leap(year)))
        badDate(text, "no such day");
    if (hour > 23 || minute > 59 || second > 59)
        badDate(text, "no such time of day");
    // Four-digit years keep this well inside int64, even after the multiplication by a million:
    // 9999-12-31 is about 2.5e17 microseconds.
    const int64_t seconds =
        daysSinceEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return seconds * 1'000'000;
}

} // namespace vandro::frontend
