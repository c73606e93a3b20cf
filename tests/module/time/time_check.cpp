// Time and randomness as a program sees them, checked from inside a module
// on the console's CPU: the clocks, the sleeps, the calendar, the random
// source and their C++ faces. Each case reports "time: GROUP CASE ok" (or
// FAIL) on the debug console; "time: value NAME ..." lines carry what the
// host test compares with the simulator's settings (the date, the entropy).
// The POSIX names, and Linux's clock names.
#define _GNU_SOURCE 1
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <random>
#include <thread>

#include "runtime/debug.h"

namespace {

using namespace std::chrono_literals;

// Every timing check below is measured against this step. The cases expect the monotonic clock to
// move only in whole ticks, so a 100 ms sleep reads as ten steps of 10000 µs.
constexpr int64_t kTick = 10000;          // µs, the simulator's default
constexpr time_t kYear2000 = 946684800;   // 2000-01-01 00:00 UTC
// This is one second past the largest signed 32-bit count, so gmtime, timegm and difftime on it
// pass only with a 64-bit time_t.
constexpr time_t kPast32Bits = 2147483648; // 2038-01-19 03:14:08 UTC

// The name goes into the console line, and run returns whether that check passed.
struct Case {
    const char* name;
    bool (*run)();
};

// This counts failed cases across all groups, and main returns it as the module's result, so 0
// means every case passed.
int failures;

void runGroup(const char* group, const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // errno is cleared before each case, so the value printed after a failure is one that case
        // set (or 0) and not one left over from an earlier case.
        errno = 0;
        const bool ok = cases[i].run();
        debug_printf("time: %s %s %s\n", group, cases[i].name, ok ? "ok" : "FAIL");
        if (!ok) {
            ++failures;
            debug_printf("time:   errno %d\n", errno);
        }
    }
}

// The count comes from the array's size, so this only works on a real array and not on a pointer.
#define RUN_GROUP(group, cases) runGroup(group, cases, sizeof cases / sizeof cases[0])

// Seconds and nanoseconds are folded into microseconds, dropping the sub-microsecond part: 3 s
// 7,999 ns gives 3000007. A refused clock id gives -1, which callers compare like any other value.
int64_t micros(clockid_t id) {
    struct timespec ts;
    if (clock_gettime(id, &ts) != 0)
        return -1;
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t monotonic() {
    return micros(CLOCK_MONOTONIC);
}

// Waits, without sleeping, until the monotonic clock moves; its step.
int64_t nextStep() {
    const int64_t start = monotonic();
    int64_t now = start;
    // This is a busy loop, so on a clock that never moves it never returns.
    while (now == start)
        now = monotonic();
    return now - start;
}

// ---- clocks ----

bool clocksStartAfter2000() {
    return time(nullptr) > kYear2000;
}

// time, gettimeofday and CLOCK_REALTIME read within one tick agree.
bool realtimeClocksAgree() {
    // A round is thrown away when a tick lands between the first and last read, since the readings
    // could then differ. Three such rounds in a row fail the case.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t before = monotonic();
        time_t t = 0;
        const time_t returned = time(&t);
        struct timeval tv;
        struct timespec ts;
        if (gettimeofday(&tv, nullptr) != 0 || clock_gettime(CLOCK_REALTIME, &ts) != 0)
            return false;
        if (monotonic() != before)
            continue; // a tick came in between: read again
        // tv_usec * 1000 == tv_nsec requires both reads to give the same microseconds, which holds
        // only if realtime advances in ticks. timespec_get must also return its base, TIME_UTC.
        return returned == t && tv.tv_sec == t && ts.tv_sec == t &&
               tv.tv_usec * 1000 == ts.tv_nsec && timespec_get(&ts, TIME_UTC) == TIME_UTC &&
               ts.tv_sec == t;
    }
    return false;
}

bool resolutionIsATick() {
    struct timespec mono, real;
    // Both resolutions must be exactly one tick in nanoseconds (10,000,000). A null result pointer
    // must still be accepted with 0.
    return clock_getres(CLOCK_MONOTONIC, &mono) == 0 && clock_getres(CLOCK_REALTIME, &real) == 0 &&
           mono.tv_sec == 0 && mono.tv_nsec == kTick * 1000 && real.tv_nsec == mono.tv_nsec &&
           clock_getres(CLOCK_MONOTONIC, nullptr) == 0;
}

bool clocksStepATickTogether() {
    const int64_t real = micros(CLOCK_REALTIME);
    const int64_t step = nextStep();
    const int64_t realStep = micros(CLOCK_REALTIME) - real;
    // The realtime span starts before nextStep's first read, so it covers the measured step plus
    // part of the tick before it. That makes it at least one tick and under two.
    return step == kTick && realStep >= kTick && realStep < 2 * kTick;
}

bool monotonicNeverGoesBack() {
    int64_t last = monotonic();
    // The 2000 reads run back to back. Equal values are allowed; only a decrease fails.
    for (int i = 0; i < 2000; ++i) {
        const int64_t now = monotonic();
        if (now < last)
            return false;
        last = now;
    }
    return true;
}

bool linuxClockNamesAreAccepted() {
    const int64_t mono = monotonic();
    // The Linux names must read the very same value as CLOCK_MONOTONIC, which assumes no tick
    // falls between the reads. Coarse realtime is compared with time() in whole seconds.
    return micros(CLOCK_MONOTONIC_RAW) == mono && micros(CLOCK_BOOTTIME) == mono &&
           micros(CLOCK_MONOTONIC_COARSE) == mono &&
           micros(CLOCK_REALTIME_COARSE) / 1000000 == time(nullptr);
}

bool unknownClocksAreRefused() {
    struct timespec ts;
    errno = 0;
    // Ids 2 and 99 must both fail with -1 and EINVAL; each errno is cleared first so only that
    // call's error counts.
    const bool cpu = clock_gettime(static_cast<clockid_t>(2), &ts) == -1 && errno == EINVAL;
    errno = 0;
    const bool bad = clock_getres(static_cast<clockid_t>(99), &ts) == -1 && errno == EINVAL;
    return cpu && bad;
}

bool theDateCannotBeSet() {
    struct timeval tv = {kYear2000, 0};
    struct timespec ts = {kYear2000, 0};
    errno = 0;
    const bool day = settimeofday(&tv, nullptr) == -1 && errno == EPERM;
    errno = 0;
    const bool real = clock_settime(CLOCK_REALTIME, &ts) == -1 && errno == EPERM;
    errno = 0;
    const bool mono = clock_settime(CLOCK_MONOTONIC, &ts) == -1 && errno == EINVAL;
    // Realtime is refused as a permission error and monotonic as an invalid request. The last
    // check shows the refused calls left the date more than a day past 2000.
    return day && real && mono && time(nullptr) > kYear2000 + 86400;
}

bool gettimeofdayGivesUtc() {
    struct timeval tv;
    // The zone fields are seeded with 99 so the check proves gettimeofday actually wrote zeros
    // into them.
    struct timezone zone = {99, 99};
    return gettimeofday(&tv, &zone) == 0 && zone.tz_minuteswest == 0 && zone.tz_dsttime == 0 &&
           tv.tv_usec >= 0 && tv.tv_usec < 1000000 && gettimeofday(nullptr, nullptr) == 0;
}

// clock and times count a 100 ms sleep in their own units.
bool clockAndTimesCountTheSleep() {
    struct tms before, after;
    const clock_t c0 = clock();
    const clock_t t0 = times(&before);
    usleep(100000);
    const clock_t c1 = clock();
    const clock_t t1 = times(&after);
    const clock_t again = times(nullptr);
    // clock counts microseconds (100000 for 100 ms) and times counts hundredths (10). All elapsed
    // time is charged as user time, with system and child times at 0. times(nullptr) must still
    // answer t1.
    return CLOCKS_PER_SEC == 1000000 && c1 - c0 == 100000 && CLK_TCK == 100 && t1 - t0 == 10 &&
           after.tms_utime == t1 && after.tms_stime == 0 && after.tms_cutime == 0 &&
           again == t1;
}

const Case clocks[] = {
    {"after_2000", clocksStartAfter2000},
    {"time_gettimeofday_realtime_agree", realtimeClocksAgree},
    {"resolution_one_tick", resolutionIsATick},
    {"step_a_tick_together", clocksStepATickTogether},
    {"monotonic_never_back", monotonicNeverGoesBack},
    {"linux_clock_names", linuxClockNamesAreAccepted},
    {"unknown_clocks_refused", unknownClocksAreRefused},
    {"date_cannot_be_set", theDateCannotBeSet},
    {"gettimeofday_utc", gettimeofdayGivesUtc},
    {"clock_and_times", clockAndTimesCountTheSleep},
};

// ---- sleeps ----
// Every way to sleep, for durations around the tick: each lasts, on the
// monotonic clock, at least what was asked and less than a tick more.

enum class Way { Nano, Micro, ClockRelative, ClockAbsolute, Seconds };

struct Sleep {
    Way way;
    // This is the least duration accepted. Nanoseconds in the request are rounded up, so {0, 1}
    // expects 1 µs.
    int64_t micros; // asked, rounded up to the microsecond
    struct timespec request;
};

// The check passes when the call returns 0 and the monotonic duration lies in [micros, micros +
// kTick).
bool sleptAsAsked(const Sleep& s) {
    // Start in the middle of a tick, as a program mostly does.
    nextStep();
    // volatile keeps this empty loop from being removed. The loop moves the start off the tick
    // edge that nextStep just found.
    for (volatile int i = 0; i < 20000; ++i) {
    }
    const int64_t start = monotonic();
    int result = -1;
    switch (s.way) {
    case Way::Nano:
        result = nanosleep(&s.request, nullptr);
        break;
    case Way::Micro:
        result = usleep(static_cast<useconds_t>(s.micros));
        break;
    case Way::ClockRelative:
        result = clock_nanosleep(CLOCK_MONOTONIC, 0, &s.request, nullptr);
        break;
    case Way::ClockAbsolute: {
        struct timespec at;
        // The absolute deadline is realtime now plus the request, with a nanosecond carry: 0.98 s
        // plus 0.055 s becomes 1 s and 35,000,000 ns.
        clock_gettime(CLOCK_REALTIME, &at);
        at.tv_sec += s.request.tv_sec;
        at.tv_nsec += s.request.tv_nsec;
        if (at.tv_nsec >= 1000000000) {
            at.tv_nsec -= 1000000000;
            ++at.tv_sec;
        }
        result = clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr);
        break;
    }
    case Way::Seconds:
        // sleep returns the unslept seconds, so 0 means it slept in full and matches the shared
        // result check.
        result = static_cast<int>(sleep(static_cast<unsigned>(s.request.tv_sec)));
        break;
    }
    const int64_t slept = monotonic() - start;
    // Slept time is a multiple of a tick, so asking 10001 µs passes only with exactly 20000 µs,
    // and asking 0 only with 0.
    if (result != 0 || slept < s.micros || slept >= s.micros + kTick) {
        debug_printf("time:   asked %lld us, slept %lld us, result %d\n",
                     static_cast<long long>(s.micros), static_cast<long long>(slept), result);
        return false;
    }
    return true;
}

// The entries cover zero, one nanosecond, just under, at and just over a tick, and past a second;
// micros is each request rounded up to microseconds.
const Sleep sleeps[] = {
    {Way::Nano, 0, {0, 0}},
    {Way::Nano, 1, {0, 1}},
    {Way::Nano, 1000, {0, 1000000}},
    {Way::Nano, 10000, {0, 10000000}},
    {Way::Nano, 10001, {0, 10000001}},
    {Way::Nano, 15000, {0, 15000000}},
    {Way::Nano, 1005000, {1, 5000000}},
    {Way::Micro, 0, {}},
    {Way::Micro, 1, {}},
    {Way::Micro, 9999, {}},
    {Way::Micro, 100000, {}},
    {Way::Micro, 250001, {}},
    {Way::ClockRelative, 25000, {0, 25000000}},
    {Way::ClockAbsolute, 55000, {0, 55000000}},
    {Way::ClockAbsolute, 1000000, {1, 0}},
    {Way::Seconds, 1000000, {1, 0}},
    {Way::Seconds, 0, {0, 0}},
};

bool everySleepLastsWhatItAsked() {
    bool all = true;
    for (const Sleep& s : sleeps)
        all = sleptAsAsked(s) && all;
    return all;
}

// Longer than the kernel's longest delay (65,535 ticks, 655 s).
bool aSleepPastTheLongestDelay() {
    // 700 s is longer than one longest delay. Monotonic time must show exactly 700,000,000 µs and
    // time() exactly 700 s.
    const int64_t start = monotonic();
    const time_t day = time(nullptr);
    const unsigned left = sleep(700);
    return left == 0 && monotonic() - start == 700000000 && time(nullptr) - day == 700;
}

bool badRequestsAreRefused() {
    // These are a full second of nanoseconds, negative nanoseconds and negative seconds. Each must
    // fail with -1 and EINVAL, and the && chain stops at the first miss.
    const struct timespec tooMany = {0, 1000000000}, negative = {0, -1}, before = {-1, 0};
    errno = 0;
    bool nano = nanosleep(&tooMany, nullptr) == -1 && errno == EINVAL;
    errno = 0;
    nano = nano && nanosleep(&negative, nullptr) == -1 && errno == EINVAL;
    errno = 0;
    nano = nano && nanosleep(&before, nullptr) == -1 && errno == EINVAL;
    const struct timespec fine = {0, 1000};
    // clock_nanosleep answers the error instead of setting errno.
    const bool clockErrors = clock_nanosleep(CLOCK_MONOTONIC, 0, &tooMany, nullptr) == EINVAL &&
                             clock_nanosleep(static_cast<clockid_t>(2), 0, &fine, nullptr) ==
                                 EINVAL;
    return nano && clockErrors;
}

bool anAbsoluteTimePastReturnsAtOnce() {
    struct timespec past;
    // A deadline one second in the past must return 0 before any tick passes.
    clock_gettime(CLOCK_MONOTONIC, &past);
    past.tv_sec -= 1;
    const int64_t start = monotonic();
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &past, nullptr) == 0 &&
           monotonic() == start;
}

const Case sleepCases[] = {
    {"lasts_what_it_asked", everySleepLastsWhatItAsked},
    {"past_the_longest_delay", aSleepPastTheLongestDelay},
    {"bad_requests_refused", badRequestsAreRefused},
    {"absolute_time_past", anAbsoluteTimePastReturnsAtOnce},
};

// ---- calendar ----

bool sameDate(const struct tm* tm, int year, int month, int day, int hour, int minute, int second,
              int weekday, int yearDay) {
    // tm_year counts from 1900 and tm_mon from 0, so calendar arguments are converted here.
    // Weekday 0 is Sunday, and year day 0 is January 1st.
    return tm != nullptr && tm->tm_year == year - 1900 && tm->tm_mon == month - 1 &&
           tm->tm_mday == day && tm->tm_hour == hour && tm->tm_min == minute &&
           tm->tm_sec == second && tm->tm_wday == weekday && tm->tm_yday == yearDay;
}

bool gmtimeOfKnownDates() {
    const time_t epoch = 0, leap = 951825600, past = kPast32Bits;
    struct tm out;
    // 1970-01-01 was a Thursday (4), and February 29th is year day 59 after 31 + 28 days.
    return sameDate(gmtime(&epoch), 1970, 1, 1, 0, 0, 0, 4, 0) &&
           sameDate(gmtime_r(&leap, &out), 2000, 2, 29, 12, 0, 0, 2, 59) &&
           sameDate(gmtime(&past), 2038, 1, 19, 3, 14, 8, 2, 18);
}

bool mktimeNormalisesAndFillsTheDay() {
    struct tm tm = {};
    // tm_year 124 is 2024. With tm_isdst -1, mktime picks summer time itself; it is expected to
    // answer 0 and to write back the normalised date with weekday and year day.
    tm.tm_year = 124;
    tm.tm_mon = 0;
    tm.tm_mday = 60; // January 60th: February 29th, 2024
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    return t == 1709208000 && sameDate(&tm, 2024, 2, 29, 12, 0, 0, 4, 59) && tm.tm_isdst == 0;
}

bool timegmRoundTrips() {
    // The times include the last second of day 0, a date past 32 bits and one further out. Each
    // must survive gmtime_r then timegm unchanged.
    for (time_t t : {time_t{0}, time_t{86399}, time_t{1704067200}, kPast32Bits,
                     time_t{4102444800}}) {
        struct tm tm;
        gmtime_r(&t, &tm);
        if (timegm(&tm) != t)
            return false;
    }
    return true;
}

bool withoutTzLocalTimeIsUtc() {
    unsetenv("TZ");
    tzset();
    const time_t now = time(nullptr);
    struct tm local, utc;
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // With TZ unset, localtime_r must fill every byte of the struct exactly as gmtime_r does.
    return memcmp(&local, &utc, sizeof local) == 0 && local.tm_year >= 100 && local.tm_mday >= 1;
}

bool strftimeFormats() {
    const time_t t = 1719773110; // 2024-06-30 18:45:10 UTC, a Sunday
    char text[64];
    const size_t n = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %a %b %j %u", gmtime(&t));
    char small[4];
    // A 4-byte buffer cannot hold "2024-06" and its terminator, so strftime must return 0.
    return n == strlen(text) && strcmp(text, "2024-06-30 18:45:10 Sun Jun 182 7") == 0 &&
           strftime(small, sizeof small, "%Y-%m", gmtime(&t)) == 0;
}

bool ctimeAndAsctime() {
    const time_t t = 0;
    char text[32];
    // The fixed form pads the day to two characters and ends in a newline. ctime_r matches it only
    // while local time is UTC.
    return strcmp(asctime(gmtime(&t)), "Thu Jan  1 00:00:00 1970\n") == 0 &&
           strcmp(ctime_r(&t, text), "Thu Jan  1 00:00:00 1970\n") == 0;
}

bool tzInPosixFormIsHonoured() {
    // This is the POSIX rule form: one hour east of UTC, with summer time from the last Sunday of
    // March to the last Sunday of October at 03:00.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    const time_t summer = 1719835200, winter = 1704110400; // 2024-07-01, 2024-01-01 12:00 UTC
    struct tm s, w;
    localtime_r(&summer, &s);
    localtime_r(&winter, &w);
    // Noon UTC reads 14:00 with DST in July and 13:00 without it in January.
    const bool local = s.tm_hour == 14 && s.tm_isdst == 1 && w.tm_hour == 13 && w.tm_isdst == 0;
    struct tm back = s;
    // With tm_isdst cleared to -1, mktime must work out summer time itself to map back to the same
    // instant.
    back.tm_isdst = -1;
    const bool made = mktime(&back) == summer;
    char zone[8];
    strftime(zone, sizeof zone, "%Z", &s);
    // TZ is removed again so later cases, and the again reading (12:00), see UTC.
    unsetenv("TZ");
    tzset();
    struct tm again;
    localtime_r(&summer, &again);
    return local && made && strcmp(zone, "CEST") == 0 && again.tm_hour == 12;
}

// A double after two 64-bit arguments: the calling convention of a 64-bit time_t.
bool difftimeOfWideTimes() {
    // difftime(0, 1) checks the sign, and the sizeof check confirms the 64-bit time_t the comment
    // assumes.
    return difftime(kPast32Bits + 10, kPast32Bits) == 10.0 && sizeof(time_t) == 8 &&
           difftime(0, 1) == -1.0;
}

const Case calendar[] = {
    {"gmtime_known_dates", gmtimeOfKnownDates},
    {"mktime_normalises", mktimeNormalisesAndFillsTheDay},
    {"timegm_round_trips", timegmRoundTrips},
    {"local_time_utc_without_tz", withoutTzLocalTimeIsUtc},
    {"strftime", strftimeFormats},
    {"ctime_asctime", ctimeAndAsctime},
    {"tz_posix_form", tzInPosixFormIsHonoured},
    {"difftime_64_bits", difftimeOfWideTimes},
};

// ---- random ----

bool allZero(const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

bool getentropyFillsAndMoves() {
    // most is 256 bytes, the largest request getentropy allows. Its last 32 bytes must have been
    // written, not left at zero.
    unsigned char a[32] = {}, b[32] = {}, most[256] = {};
    return getentropy(a, sizeof a) == 0 && getentropy(b, sizeof b) == 0 && !allZero(a, 32) &&
           memcmp(a, b, sizeof a) != 0 && getentropy(a, 0) == 0 &&
           getentropy(most, sizeof most) == 0 && !allZero(most + 224, 32);
}

bool getentropyRefusesMoreThan256() {
    unsigned char big[257];
    errno = 0;
    return getentropy(big, sizeof big) == -1 && errno == EINVAL;
}

bool getrandomFillsLargeBuffers() {
    // static keeps the 1000-byte buffer off the stack.
    static unsigned char big[1000];
    errno = 0;
    // An unsupported flag bit must be refused with EINVAL before any sizes are tried.
    const bool flags = getrandom(big, 4, 0x100) == -1 && errno == EINVAL;
    // The 1000-byte request is larger than getentropy's limit, and its last 100 bytes must be
    // written. A nonblocking request must return its full length.
    return getrandom(big, sizeof big, 0) == 1000 && !allZero(big + 900, 100) &&
           getrandom(big, 10, GRND_NONBLOCK) == 10 && flags;
}

bool arc4randomDraws() {
    const uint32_t a = arc4random(), b = arc4random();
    bool inRange = true;
    // All 100 draws of arc4random_uniform(10) must fall below 10.
    for (int i = 0; i < 100; ++i)
        inRange = inRange && arc4random_uniform(10) < 10;
    return a != b && inRange;
}

const Case randomCases[] = {
    {"getentropy", getentropyFillsAndMoves},
    {"getentropy_limit", getentropyRefusesMoreThan256},
    {"getrandom", getrandomFillsLargeBuffers},
    {"arc4random", arc4randomDraws},
};

// ---- C++ ----

template <typename Clock> int64_t sinceMs(typename Clock::time_point start) {
    // The difference is truncated to whole milliseconds, so 19.9 ms reads as 19.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool systemClockIsTheDate() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t before = monotonic();
        const auto now = std::chrono::system_clock::now();
        const time_t t = time(nullptr);
        if (monotonic() != before)
            continue;
        return std::chrono::system_clock::to_time_t(now) == t && t > kYear2000;
    }
    return false;
}

bool steadyClockAcrossSdlDelay() {
    const auto start = std::chrono::steady_clock::now();
    SDL_Delay(100);
    const int64_t ms = sinceMs<std::chrono::steady_clock>(start);
    // The 100 ms delay may end up to 20 ms late.
    return ms >= 100 && ms <= 120;
}

bool highResolutionClockAdvances() {
    const auto start = std::chrono::high_resolution_clock::now();
    usleep(20000);
    const int64_t ms = sinceMs<std::chrono::high_resolution_clock>(start);
    return ms >= 20 && ms < 30;
}

bool sleepForLastsWhatItAsks() {
    // Each sleep_for must take at least its request and less than 10 ms more; 0ms must return
    // within that margin.
    for (auto asked : {15ms, 100ms, 1005ms, 0ms}) {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(asked);
        const int64_t ms = sinceMs<std::chrono::steady_clock>(start);
        if (ms < asked.count() || ms >= asked.count() + 10)
            return false;
    }
    return true;
}

bool sleepUntilWakesAtTheTime() {
    const auto steadyAt = std::chrono::steady_clock::now() + 30ms;
    std::this_thread::sleep_until(steadyAt);
    const auto steadyLate = std::chrono::steady_clock::now() - steadyAt;
    const auto systemAt = std::chrono::system_clock::now() + 1500ms;
    std::this_thread::sleep_until(systemAt);
    const auto systemLate = std::chrono::system_clock::now() - systemAt;
    // Both deadlines, on the steady and the system clock, must be reached and passed by less than
    // 10 ms.
    return steadyLate >= 0ms && steadyLate < 10ms && systemLate >= 0ms && systemLate < 10ms;
}

bool randomDeviceDraws() {
    std::random_device device;
    const unsigned a = device(), b = device();
    // The engine is seeded from a third draw, and only the range of its rolls is checked.
    std::mt19937 engine(device());
    std::uniform_int_distribution<int> die(1, 6);
    bool inRange = true;
    for (int i = 0; i < 100; ++i) {
        const int roll = die(engine);
        inRange = inRange && roll >= 1 && roll <= 6;
    }
    return a != b && inRange;
}

const Case cxx[] = {
    {"system_clock_is_the_date", systemClockIsTheDate},
    {"steady_clock_across_sdl_delay", steadyClockAcrossSdlDelay},
    {"high_resolution_clock", highResolutionClockAdvances},
    {"sleep_for", sleepForLastsWhatItAsks},
    {"sleep_until", sleepUntilWakesAtTheTime},
    {"random_device", randomDeviceDraws},
};

// What the host compares with its settings: the date at start-up and the
// random source's first bytes.
void reportValues(time_t start) {
    struct tm utc;
    gmtime_r(&start, &utc);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    debug_printf("time: value start %lld %s\n", static_cast<long long>(start), text);
    unsigned char bytes[8];
    // The first 8 random bytes are printed as hex so the host can compare them with the entropy it
    // configured.
    getentropy(bytes, sizeof bytes);
    debug_printf("time: value entropy %02x%02x%02x%02x%02x%02x%02x%02x\n", bytes[0], bytes[1],
                 bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
}

} // namespace

int main(int, char**) {
    // The start time is taken before any case, so the ran value covers every group, including the
    // 700 s sleep.
    const time_t start = time(nullptr);
    reportValues(start);
    RUN_GROUP("clocks", clocks);
    RUN_GROUP("sleep", sleepCases);
    RUN_GROUP("calendar", calendar);
    RUN_GROUP("random", randomCases);
    RUN_GROUP("cxx", cxx);
    const time_t end = time(nullptr);
    debug_printf("time: value ran %lld\n", static_cast<long long>(end - start));
    // The failure count becomes the exit status, so 0 means every case passed.
    return failures;
}
