#include "fixture.h"

namespace {

using TimeTest = RuntimeTest;

TEST_F(TimeTest, ClockCountsTenThousandPerTickModulo32Bits) {
    struct Case {
        uint32_t ticks;
        uint32_t clock;
    };
    for (Case c : {Case{0, 0}, Case{1, 10000}, Case{429496, 4294960000u}, Case{429497, 2704},
                   Case{0xFFFFFFFF, 0xFFFFD8F0}}) {
        fw().ticks = c.ticks;
        EXPECT_EQ(static_cast<uint32_t>(rt_clock()), c.clock) << c.ticks;
    }
}

TEST_F(TimeTest, CalendarFunctionsAnswerFixedValues) {
    time_t value = 1234;
    EXPECT_EQ(rt_time(&value), -1);
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(rt_time(nullptr), -1);
    struct tm* first = rt_localtime(&value);
    EXPECT_EQ(rt_localtime(nullptr), first);
    EXPECT_EQ(first->tm_year, 0);
    EXPECT_EQ(first->tm_mday, 0);
    struct tm record = {};
    record.tm_year = 99;
    EXPECT_EQ(rt_mktime(&record), 0);
    EXPECT_EQ(record.tm_year, 99);
}

} // namespace
