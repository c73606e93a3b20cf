/*
 * Tests parseDate, which reads a UTC date with an optional time of day, to the minute or second.
 * It returns microseconds since 1970 and throws an Error with a reason for anything else.
 */
#include "vandro/frontend/date_text.h"
#include "vandro/frontend/error.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;

TEST(DateText, ReadsDatesAndTimesOfDayInUtc) {
    const struct {
        const char* text;
        int64_t seconds;
    } cases[] = {
        {"1970-01-01", 0},
        {"2024-01-01", 1704067200},
        {"2024-01-01T00:00:00Z", 1704067200},
        {"2024-06-30T18:45:10", 1719773110},
        {"2024-06-30 18:45:10", 1719773110},
        {"2024-06-30T18:45", 1719773100},
        {"2000-02-29", 951782400},          // a leap day of a century divisible by 400
        {"2100-03-01", 4107542400},         // 2100 is no leap year
        {"2038-01-19T03:14:08", 2147483648}, // past a 32-bit time_t
        {"9999-12-31T23:59:59", 253402300799},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDate(c.text), c.seconds * 1'000'000) << c.text;
}

TEST(DateText, RefusesWhatIsNoDate) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "expected YYYY-MM-DD"},
        {"2024", "expected YYYY-MM-DD"},
        {"2024-1-01", "expected YYYY-MM-DD"},
        {"24-01-01", "expected YYYY-MM-DD"},
        {"2024-01-01T", "expected YYYY-MM-DD"},
        {"2024-01-01T12", "expected YYYY-MM-DD"},
        {"2024-01-01T12:00:00+02:00", "expected YYYY-MM-DD"},
        {"1704067200", "expected YYYY-MM-DD"},
        {"1969-12-31", "starts in 1970"},
        {"2024-13-01", "no such day"},
        {"2024-00-10", "no such day"},
        {"2023-02-29", "no such day"},
        {"2100-02-29", "no such day"},
        {"2024-04-31", "no such day"},
        {"2024-01-01T24:00", "no such time of day"},
        {"2024-01-01T12:60", "no such time of day"},
    };
    // Offsets, a lone hour, a trailing T and bare numbers all fail the format check. Only
    // well-formed text reaches the checks on year, day and time ranges.
    for (const auto& c : cases) {
        try {
            // Each text must throw, so reaching the next line means it was wrongly accepted.
            parseDate(c.text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const Error& e) {
            // Only the reason fragment has to appear somewhere in the message.
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos)
                << c.text << ": " << e.what();
        }
    }
}
