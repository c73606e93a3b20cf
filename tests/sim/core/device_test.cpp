// Our devices, which modules read through the firmware's device services:
// the wall clock and the random source, alone and from an ARM program.
#include "program_run.h"

#include "vandro/sim/device_table.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/kernel.h"
#include "vandro/sim/random_source.h"
#include "vandro/sim/wall_clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace vandro::sim;

namespace {

constexpr int64_t kJune2030 = 1906570800; // 2030-06-01 19:00 UTC

// The 24-byte record the clock device returns: whole seconds, the microseconds past them, the tick
// count, the tick period in microseconds and a word that stays 0.
struct ClockRecord {
    int64_t seconds;
    uint32_t micros, ticks, tickMicros, reserved;
};

ClockRecord recordOf(const std::vector<uint8_t>& bytes) {
    ClockRecord r;
    EXPECT_EQ(bytes.size(), 24u);
    std::memcpy(&r, bytes.data(), sizeof r); // the host is little-endian too
    return r;
}

TEST(WallClock, StartsAtItsDateAndAdvancesExactlyWithTheTicks) {
    GuestMemory memory;
    const uint32_t tickStart = 0xFFFFFFFE; // the tick count wraps after two ticks
    Kernel kernel(memory, tickStart, 0x10000008);
    // Starts a quarter second past kJune2030, at the kernel's starting tick count, with 10,000
    // microseconds a tick.
    WallClock clock(kernel, kJune2030 * 1'000'000 + 250'000, tickStart, 10'000);
    const struct {
        uint32_t ticksRun;
        int64_t seconds;
        uint32_t micros;
    } cases[] = {
        {0, kJune2030, 250'000},   {1, kJune2030, 260'000},   {2, kJune2030, 270'000},
        {75, kJune2030 + 1, 0},    {175, kJune2030 + 2, 0},   {360000, kJune2030 + 3600, 250'000},
    };
    uint32_t ran = 0;
    for (const auto& c : cases) {
        // ran is not reset, so each case's ticks build on the previous case's.
        for (; ran < c.ticksRun; ++ran)
            kernel.tick();
        // A read with room for 64 bytes still yields the 24-byte record.
        const ClockRecord r = recordOf(*clock.read(64));
        EXPECT_EQ(r.seconds, c.seconds) << c.ticksRun << " ticks";
        EXPECT_EQ(r.micros, c.micros) << c.ticksRun << " ticks";
        EXPECT_EQ(r.ticks, kernel.ticks());
        EXPECT_EQ(r.tickMicros, 10'000u);
        EXPECT_EQ(r.reserved, 0u);
    }
}

TEST(WallClock, FollowsTheTickPeriodAndRefusesShortReads) {
    GuestMemory memory;
    Kernel kernel(memory, 0, 0x10000008);
    // 1,500 ticks of 1,000 microseconds make 1.5 seconds: seconds 1, micros 500,000.
    WallClock clock(kernel, 0, 0, 1'000); // --tick 1ms, from 1970
    for (int i = 0; i < 1500; ++i)
        kernel.tick();
    const ClockRecord r = recordOf(*clock.read(24));
    EXPECT_EQ(r.seconds, 1);
    EXPECT_EQ(r.micros, 500'000u);
    EXPECT_EQ(r.tickMicros, 1'000u);
    // Less room than the 24-byte record gives no record at all.
    EXPECT_FALSE(clock.read(23));
    EXPECT_FALSE(clock.read(0));
}

// Concatenates reads of the given sizes, each of which must return min(size, kMostPerRead) bytes,
// so a size of 0 adds nothing.
std::vector<uint8_t> drawn(RandomSource& source, std::initializer_list<uint32_t> sizes) {
    std::vector<uint8_t> all;
    for (uint32_t size : sizes) {
        const auto bytes = source.read(size);
        EXPECT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), std::min(size, RandomSource::kMostPerRead));
        all.insert(all.end(), bytes->begin(), bytes->end());
    }
    return all;
}

TEST(RandomSource, ASeedGivesOneStreamHoweverItIsRead) {
    // false draws the seeded stream; true, further down, takes host entropy and ignores the seed.
    RandomSource whole(7, false), pieces(7, false), other(8, false);
    const auto a = drawn(whole, {64});
    const auto b = drawn(pieces, {3, 5, 1, 0, 55});
    EXPECT_EQ(a, b) << "the reads' sizes do not change the bytes";
    EXPECT_NE(a, drawn(other, {64})) << "another seed, another stream";
    // SplitMix64's first output from seed 0, low byte first.
    RandomSource zero(0, false);
    const auto first = drawn(zero, {8});
    uint64_t word = 0;
    // Builds the word from the eight bytes, the first byte drawn being the lowest.
    for (int i = 7; i >= 0; --i)
        word = word << 8 | first[static_cast<size_t>(i)];
    EXPECT_EQ(word, 0xE220A8397B1DCDAFu);
}

TEST(RandomSource, GivesAtMostAFullReadAtOnceAndHostEntropyWhenAsked) {
    RandomSource seeded(1, false);
    EXPECT_EQ(drawn(seeded, {1000}).size(), RandomSource::kMostPerRead);
    RandomSource host(1, true), again(1, true);
    EXPECT_NE(drawn(host, {32}), drawn(again, {32})) << "the seed does not matter then";
}

// A device returning one byte; the table checks below only compare its address.
struct Stub : Device {
    std::optional<std::vector<uint8_t>> read(uint32_t) override { return std::vector<uint8_t>{1}; }
};

TEST(DeviceTable, HandlesAreCheckedAndLimited) {
    Stub stub, other;
    DeviceTable table;
    table.add("clock", stub);
    table.add("random", other);
    EXPECT_EQ(table.open("Clock"), 0u) << "names compare exactly";
    EXPECT_EQ(table.open("nothing"), 0u);
    const uint32_t clock = table.open("clock");
    const uint32_t random = table.open("random");
    ASSERT_NE(clock, 0u);
    EXPECT_EQ(table.find(clock), &stub);
    EXPECT_EQ(table.find(random), &other);
    EXPECT_EQ(table.find(clock + 1), nullptr) << "inside a handle's block is no handle";
    EXPECT_EQ(table.find(0), nullptr);
    EXPECT_EQ(table.find(0x1234), nullptr);
    std::vector<uint32_t> more;
    // Opens until the table answers 0; the two failed opens above took no place, so the two
    // handles already open plus these fill kMaxOpen.
    while (uint32_t h = table.open("clock"))
        more.push_back(h);
    EXPECT_EQ(more.size() + 2, DeviceTable::kMaxOpen);
    EXPECT_TRUE(table.close(clock));
    EXPECT_FALSE(table.close(clock)) << "closed once";
    EXPECT_EQ(table.find(clock), nullptr);
    EXPECT_NE(table.open("random"), 0u) << "a closed handle's place is free again";
}

// The program prints what it read; the settings say what that must be.
std::string lineStarting(const std::string& log, const std::string& head) {
    // The head must follow a newline, so the log's first line is never matched; a last line
    // without a newline runs to the end of the log.
    const size_t at = log.find("\n" + head);
    if (at == std::string::npos)
        return "";
    return log.substr(at + 1, log.find('\n', at + 1) - at - 1);
}

TEST(Devices, AProgramReadsTheDateAndTheRandomStream) {
    simtest::ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "devices", "devices.app");
    simtest::RecordingHost host;
    Settings settings;
    settings.dateMicros = kJune2030 * 1'000'000;
    // The later line's 525 ticks are 25 after the starting 500, and 25 ticks of 10,000
    // microseconds give its 250,000.
    settings.tickStart = 500;
    settings.randomSeed = 99;
    const auto run = simtest::runProgram(folder, "devices.app", host, settings);
    EXPECT_EQ(run.end.outcome, Outcome::Returned) << run.end.message;
    EXPECT_EQ(run.failedChecks(), std::vector<std::string>{}) << run.log;
    // It reads the clock at start-up, and again 25 ticks later.
    std::ostringstream first, later;
    first << "clock " << kJune2030 << " 0 500 10000";
    later << "later " << kJune2030 << " 250000 525 10000";
    EXPECT_EQ(lineStarting(run.log, "clock "), first.str()) << run.log;
    EXPECT_EQ(lineStarting(run.log, "later "), later.str()) << run.log;
    RandomSource same(99, false);
    std::ostringstream bytes;
    bytes << "random";
    // Sixteen bytes drawn as 3 and 13; how the stream is split into reads does not change the
    // bytes.
    for (uint8_t b : drawn(same, {3, 13}))
        bytes << ' ' << unsigned{b};
    EXPECT_EQ(lineStarting(run.log, "random "), bytes.str()) << run.log;
}

} // namespace
