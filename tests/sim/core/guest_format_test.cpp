/*
 * Checks that formatGuest, which reads a printf-style format from guest memory and takes its
 * arguments as words from a FormatArgs, clamps every width and precision, however large, to a
 * 4096-character field without overflowing.
 */
#include "vandro/sim/guest_format.h"
#include "vandro/sim/guest_memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <ostream>
#include <string>

using vandro::sim::FormatArgs;
using vandro::sim::GuestMemory;

namespace {

class ListedArgs : public FormatArgs {
  public:
    explicit ListedArgs(std::deque<uint32_t> words) : words_(std::move(words)) {}
    // Answers 0 once the list is spent instead of failing.
    uint32_t word() override {
        const uint32_t w = words_.empty() ? 0 : words_.front();
        if (!words_.empty())
            words_.pop_front();
        return w;
    }
    uint64_t doubleWord() override {
        // The low word is read in its own statement, so it is taken first. A 64-bit argument is
        // two words, low then high.
        const uint64_t low = word();
        return low | uint64_t{word()} << 32;
    }

  private:
    std::deque<uint32_t> words_;
};

struct FormatCase {
    const char* name;
    const char* format;
    std::deque<uint32_t> args;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// 4095 padding characters plus one digit make the 4096-character field.
const std::string spaces(4095, ' ');
const std::string zeros(4095, '0');

// Widths and precisions a module's format text may carry, up to the largest a
// 32-bit argument can give: none may overflow, all count as 4096 at most.
const FormatCase cases[] = {
    {"OrdinaryWidth", "[%5d]", {42}, "[   42]"},
    {"WidthOfFourThousand", "%4096d", {7}, spaces + "7"},
    {"WidthPastAnInt", "%99999999999999999999d", {7}, spaces + "7"},
    {"PrecisionPastAnInt", "%.99999999999999999999d", {7}, zeros + "7"},
    {"WidthAndPrecisionPastAnInt", "%99999999999.99999999999u", {7}, zeros + "7"},
    {"StarWidthOfTheSmallestInt", "%*d", {uint32_t(INT_MIN), 7}, "7" + spaces},
    {"StarWidthOfTheLargestInt", "%*d", {INT_MAX, 7}, spaces + "7"},
    {"StarPrecisionOfTheSmallestInt", "%.*d", {uint32_t(INT_MIN), 7}, "7"},
    {"StarPrecisionOfTheLargestIntOnText", "%.*s", {INT_MAX, 0}, "(null)"},
    {"RepeatedFlags", "%-------------------------------3d|", {7}, "7  |"},
};

class GuestFormat : public testing::TestWithParam<FormatCase> {
  protected:
    GuestMemory memory_;
};

// A negative * width, even INT_MIN, left-justifies, giving 7 followed by the spaces. A negative *
// precision counts as none, so only 7 prints.
TEST_P(GuestFormat, ClampsFieldsWithoutOverflow) {
    const FormatCase& c = GetParam();
    // The format and its NUL are written at base + 0x1000 in guest memory, where formatGuest reads
    // it.
    const uint32_t at = memory_.base() + 0x1000;
    memory_.write(at, c.format, std::char_traits<char>::length(c.format) + 1);
    ListedArgs args(c.args);
    EXPECT_EQ(vandro::sim::formatGuest(memory_, at, args), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Printf, GuestFormat, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
