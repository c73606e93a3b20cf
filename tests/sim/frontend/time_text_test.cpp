/*
 * Checks parseTime and formatTime, the text form of times in microseconds. parseTime takes a plain
 * decimal with an optional fraction and a unit of s, ms or us, and a bare number counts as
 * milliseconds. Each refusal names its reason and quotes the text. formatTime gives the shortest
 * exact form, and parsing that form gives back the same value.
 */
#include "vandro/frontend/error.h"
#include "vandro/frontend/time_text.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;

// A fraction must come out to whole microseconds but may carry trailing zeros, so "1.250000s" is
// 1250000 and "1.0000us" is 1. The largest uint64_t still fits.
TEST(TimeText, ReadsEveryUnitAndFractions) {
    const struct {
        const char* text;
        uint64_t us;
    } cases[] = {
        {"0", 0},
        {"40", 40000},
        {"1.5s", 1500000},
        {"250ms", 250000},
        {"16667us", 16667},
        {"0.001ms", 1},
        {".5s", 500000},
        {"2.s", 2000000},
        {"1.250000s", 1250000},
        {"1.0000us", 1},
        {"18446744073709551615us", 18446744073709551615ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTime(c.text), c.us) << c.text;
}

// Overflow is caught both in the digits themselves (2^64 us) and after scaling: the digits of
// 18446744073709552 fit in 64 bits, but times 1000000 they go far past 2^64-1.
TEST(TimeText, RefusesWhatIsNoTime) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "expected a number"},
        {"s", "expected a number"},
        {".", "expected a number"},
        {"-5ms", "expected a number"},
        {"1e3", "expected a number"},
        {"1.2.3s", "expected a number"},
        {"5 s", "expected a number"},
        {"3min", "expected a number"},
        {"1.5us", "finer than a microsecond"},
        {"0.0001ms", "finer than a microsecond"},
        {"18446744073709551616us", "too large"},
        {"18446744073709552s", "too large"},
    };
    for (const auto& c : cases) {
        try {
            parseTime(c.text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos)
                << c.text << ": " << e.what();
            // Every message also quotes the rejected text in single quotes.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + c.text + "'"),
                      std::string::npos)
                << e.what();
        }
    }
}

// 1500000 prints as 1500ms, not 1.5s, so the output carries no fractions. Zero prints as 0ms, and
// the largest value stays in us.
TEST(TimeText, FormatsTheShortestExactFormThatReadsBack) {
    const struct {
        uint64_t us;
        const char* text;
    } cases[] = {{0, "0ms"},
                 {1, "1us"},
                 {16667, "16667us"},
                 {250000, "250ms"},
                 {1500000, "1500ms"},
                 {2000000, "2s"},
                 {18446744073709551615ull, "18446744073709551615us"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatTime(c.us), c.text);
        EXPECT_EQ(parseTime(formatTime(c.us)), c.us);
    }
}
