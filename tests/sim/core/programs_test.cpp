// The ARM programs on the whole machine: loader, kernel, heap, display, keys,
// sound and files as a module sees them.
#include "program_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace vandro::sim;
using simtest::ProgramFolder;
using simtest::RecordingHost;
using simtest::runProgram;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(Programs, BasicsStartAsTheLoaderPromises) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "basics", "basics.app");
    RecordingHost host;
    const auto run = runProgram(folder, "basics.app", host);
    EXPECT_EQ(run.end.outcome, Outcome::Returned) << run.end.message;
    EXPECT_EQ(run.end.result, 42) << run.log;
    EXPECT_TRUE(contains(run.log, "path A:\\GAME\\basics.app\n")) << run.log;
    EXPECT_TRUE(contains(run.log, "serial out\n")) << run.log;
    // Each bracketed field is one formatted value. The whole line must match, so any change of
    // padding, sign or letter case fails.
    EXPECT_TRUE(contains(run.log, "format [-5] [7] [ff] [0000BEEF] [text] [c] [ 3.14] "
                                  "[1234567890123] [ab  ] [%]\n"))
        << run.log;
    EXPECT_TRUE(run.failedChecks().empty()) << run.log;
}

// kernel.app checks its own scheduling and prints a FAIL line for each mismatch. Comparing against
// an empty vector puts the failed lines into the failure message.
TEST(Programs, KernelSchedulesAsMicroCosII) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "kernel", "kernel.app");
    RecordingHost host;
    const auto run = runProgram(folder, "kernel.app", host);
    EXPECT_EQ(run.end.outcome, Outcome::Returned) << run.end.message;
    EXPECT_EQ(run.failedChecks(), std::vector<std::string>{}) << run.log;
    EXPECT_EQ(run.end.result, 0);
}

// Two runs on fresh hosts must agree on the log, the instruction count and the virtual time, so
// nothing in a run may depend on wall-clock time.
TEST(Programs, RunsAreRepeatableBitForBit) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "kernel", "kernel.app");
    RecordingHost a, b;
    const auto first = runProgram(folder, "kernel.app", a);
    const auto second = runProgram(folder, "kernel.app", b);
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.stats.instructions, second.stats.instructions);
    EXPECT_EQ(first.stats.virtualMicros, second.stats.virtualMicros);
}

TEST(Programs, TheTickCounterStartsWhereItIsSet) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "kernel", "kernel.app");
    RecordingHost host;
    Settings settings;
    // 0xFFFFFFF0 is 16 below 2^32, so the counter wraps to zero after 16 ticks. The program's own
    // checks must still pass.
    settings.tickStart = 0xFFFFFFF0; // wraps during the run
    const auto run = runProgram(folder, "kernel.app", host, settings);
    EXPECT_EQ(run.failedChecks(), std::vector<std::string>{}) << run.log;
}

TEST(Programs, HeapBlocksAndLeftovers) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "memory", "memory.app");
    RecordingHost host;
    const auto run = runProgram(folder, "memory.app", host);
    EXPECT_EQ(run.failedChecks(), std::vector<std::string>{}) << run.log;
    EXPECT_EQ(run.end.result, 0);
    // After memory.app returns, the guest heap still holds two blocks totalling 208 bytes.
    EXPECT_EQ(run.stats.heapBlocksHeld, 2u);
    EXPECT_EQ(run.stats.heapBytesHeld, 208u);
}

TEST(Programs, ChosenAllocationsFail) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "memory", "failing.app");
    RecordingHost host;
    Settings settings;
    // Allocation requests are numbered from 1, so the second and fifth return null, as the
    // expected log shows.
    settings.failAllocations = {2, 5};
    const auto run = runProgram(folder, "failing.app", host, settings);
    EXPECT_EQ(run.log, "allocation 1 ok\nallocation 2 null\nallocation 3 ok\n"
                       "allocation 4 ok\nallocation 5 null\nallocation 6 ok\n");
}

TEST(Programs, TheHeapLimitHolds) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "memory", "limit.app");
    RecordingHost host;
    Settings settings;
    // 4u << 20 is a 4 MiB heap limit. limit.app must return 4 under it.
    settings.heapLimit = 4u << 20;
    const auto run = runProgram(folder, "limit.app", host, settings);
    EXPECT_EQ(run.end.result, 4) << run.log;
}

TEST(Programs, FlushesAppearAtTheNextRefresh) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "display", "display.app");
    RecordingHost host;
    const auto run = runProgram(folder, "display.app", host);
    EXPECT_EQ(run.failedChecks(), std::vector<std::string>{}) << run.log;
    // The ASSERT keeps the loop below from indexing past the recorded frames.
    ASSERT_EQ(host.flushed.size(), 3u);
    // Refreshes come every 1/60 s, truncated to whole microseconds: 16666.67 becomes 16666, then
    // 33333, then 50000. Each flush is shown at the next refresh.
    EXPECT_EQ(host.shownAt, (std::vector<uint64_t>{16666, 33333, 50000}));
    EXPECT_EQ(run.stats.framesFlushed, 3u);
    for (uint32_t n = 1; n <= 3; ++n) {
        const auto& frame = host.flushed[n - 1];
        EXPECT_EQ(frame.number, n);
        for (uint32_t y : {0u, 17u, 239u})
            for (uint32_t x : {0u, 200u, 319u})
                EXPECT_EQ(frame.pixels[y * 320 + x], n << 16 | (y & 0xFF) << 8 | (x & 0xFF))
                    << "frame " << n << " at " << x << "," << y;
    }
    // These are the guest's own tick counts at its first two flushes.
    EXPECT_TRUE(contains(run.log, "flushed 1 at tick 1\nflushed 2 at tick 3\n")) << run.log;
}

TEST(Programs, KeysAndTheQuitRequestFollowTheHost) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "display", "display.app");
    RecordingHost host;
    // A is held from 100 ms to 300 ms, START from 200 ms on, and quit from 500 ms on.
    host.keysAt = [](uint64_t us) {
        KeyState k;
        if (us >= 100'000 && us < 300'000)
            k.status |= 1u << 31; // A
        if (us >= 200'000)
            k.status |= 1u << 7; // START
        k.quit = us >= 500'000;
        return k;
    };
    const auto run = runProgram(folder, "display.app", host);
    // A check runs every 10 ticks from tick 5, and a tick is 10 ms. Each line reads: tick, held,
    // newly pressed, newly released, quit. At tick 25 (250 ms) both A and START are held
    // (0x80000080) but only START is new. At tick 35, A shows as released.
    const char* expected[] = {
        "keys 5 00000000 00000000 00000000 0\n",  "keys 15 80000000 80000000 00000000 0\n",
        "keys 25 80000080 00000080 00000000 0\n", "keys 35 00000080 00000000 80000000 0\n",
        "keys 45 00000080 00000000 00000000 0\n", "keys 55 00000080 00000000 00000000 1\n",
    };
    for (const char* line : expected)
        EXPECT_TRUE(contains(run.log, line)) << line << run.log;
}

// display.app checks for the quit request at ticks 5, 15, ... 105 (every
// 100 ms from 50 ms on) and prints the ticks of the checks that answered it.
TEST(Programs, TheQuitRequestIsReportedOncePerPress) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "display", "display.app");
    // All ones, so this press never ends within the run.
    constexpr uint64_t kForever = ~uint64_t{0};
    struct Press {
        uint64_t from, until; // virtual microseconds
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<unsigned> reportedAt; // ticks
    };
    // An end time is exclusive, and a press counts once, even if it ends before the next check
    // sees it. Example: the press from 120 ms to 380 ms is reported at tick 15 and not at 25 or
    // 35. The new press at 600 ms is reported at tick 65. A press over by 150 ms does not count at
    // the check at 150 ms, so the press at 160 ms waits for tick 25.
    const Case cases[] = {
        {"held from before the first check", {{0, kForever}}, {5}},
        {"held from 500 ms on", {{500'000, kForever}}, {55}},
        {"let go and made again", {{120'000, 380'000}, {600'000, kForever}}, {15, 65}},
        {"made and let go between two checks", {{520'000, 540'000}}, {55}},
        {"made twice between two checks", {{210'000, 225'000}, {230'000, 245'000}}, {25}},
        {"let go at a check, made again before the next",
         {{0, 150'000}, {160'000, 190'000}},
         {5, 25}},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        // The lambda holds c by reference. It is called only inside runProgram in the same
        // iteration.
        host.keysAt = [&c](uint64_t us) {
            KeyState k;
            for (const Press& p : c.presses)
                k.quit = k.quit || (us >= p.from && us < p.until);
            return k;
        };
        const auto run = runProgram(folder, "display.app", host);
        std::vector<unsigned> reported;
        std::istringstream lines(run.log);
        for (std::string line; std::getline(lines, line);) {
            unsigned tick = 0;
            unsigned status = 0, pressed = 0, released = 0;
            int quit = 0;
            // A line counts only if all five fields parse and the quit field is nonzero.
            if (std::sscanf(line.c_str(), "keys %u %x %x %x %d", &tick, &status, &pressed,
                            &released, &quit) == 5 &&
                quit)
                reported.push_back(tick);
        }
        EXPECT_EQ(reported, c.reportedAt) << c.name << "\n" << run.log;
    }
}

// display.app reads the touch panel at ticks 5, 15, ... 105 and prints the
// record: place, pressed, the result, and a reserved byte (zeroed).
TEST(Programs, TheTouchPanelFollowsTheHostAndKeepsATapUntilItIsRead) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "display", "display.app");
    struct Touching {
        uint64_t from, until; // virtual microseconds
        uint16_t x, y;
    };
    struct Case {
        const char* name;
        std::vector<Touching> touches;
        std::vector<std::string> lines;
    };
    // Each line reads: tick, x,y, pressed, result, reserved. The tap from 520 ms to 540 ms spans
    // the 530 ms tick, so it is kept until the read at tick 55. The tap from 521 ms to 524 ms
    // falls between the 520 ms and 530 ms ticks, so no read ever sees it.
    const Case cases[] = {
        {"pressed, moved, lifted",
         {{100'000, 300'000, 10, 20}, {300'000, 400'000, 30, 40}},
         {"touch 5 0,0 0 0 0\n", "touch 15 10,20 1 1 0\n", "touch 25 10,20 1 1 0\n",
          "touch 35 30,40 1 1 0\n", "touch 45 30,40 0 0 0\n"}},
        {"a tap between two reads that a tick saw",
         {{520'000, 540'000, 7, 8}},
         {"touch 45 0,0 0 0 0\n", "touch 55 7,8 1 1 0\n", "touch 65 7,8 0 0 0\n"}},
        {"a tap no tick saw", {{521'000, 524'000, 7, 8}}, {"touch 55 0,0 0 0 0\n"}},
        {"the panel's far corner", {{0, 1'000'000, 319, 239}}, {"touch 5 319,239 1 1 0\n"}},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.keysAt = [&c](uint64_t us) {
            KeyState k;
            for (const Touching& t : c.touches) {
                // A later touch overwrites an earlier one. Because the end is exclusive, only the
                // second touch is active at exactly 300 ms.
                if (us >= t.from && us < t.until)
                    k.touch = {true, t.x, t.y};
            }
            return k;
        };
        const auto run = runProgram(folder, "display.app", host);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(contains(run.log, line)) << c.name << ": " << line << run.log;
    }
}

TEST(Programs, WaveOutPlaysAtItsRateAndCountsTheGap) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "sound", "sound.app");
    RecordingHost host;
    const auto run = runProgram(folder, "sound.app", host);
    EXPECT_EQ(run.failedChecks(), std::vector<std::string>{}) << run.log;
    // These are the ticks at which each buffer was written and the device closed.
    EXPECT_TRUE(contains(run.log, "wrote 1 at tick 0\nwrote 2 at tick 0\nwrote 3 at tick 10\n"
                                  "wrote 4 at tick 20\nwrote 5 at tick 70\nclosed at tick 80\n"))
        << run.log;
    // Five buffers play, and the single underrun is the gap before the fifth.
    EXPECT_EQ(run.stats.audioBuffersPlayed, 5u);
    EXPECT_EQ(run.stats.audioUnderruns, 1u);
    EXPECT_EQ(host.rate, 8000u);

    // Buffer n holds n*1000 + i; the first plays at volume 30, the rest at 15;
    // 300 ms of silence stand for the gap before the fifth.
    const auto& s = host.samples;
    const size_t frames = s.size() / 2;
    // At 8000 Hz each buffer is 800 frames, or 100 ms. Five buffers plus 300 ms of silence (2400
    // frames) make 6400 frames: buffer 1 at 0, buffer 2 at 800, buffer 3 at 1600, buffer 4 at
    // 2400, silence from 3200 and buffer 5 from 5600.
    ASSERT_GE(frames, 6399u);
    ASSERT_LE(frames, 6400u);
    auto expectBuffer = [&](size_t firstFrame, int n, int volume) {
        for (size_t i : {size_t{0}, size_t{1}, size_t{400}, size_t{799}}) {
            // Volume scales against 30 as full. For example, buffer 2 frame 400 at volume 15 gives
            // (2000 + 400) * 15 / 30 = 1200.
            const int want = (n * 1000 + static_cast<int>(i)) * volume / 30;
            EXPECT_EQ(s[2 * (firstFrame + i)], want) << "buffer " << n << " frame " << i;
            EXPECT_EQ(s[2 * (firstFrame + i) + 1], want) << "mono plays on both channels";
        }
    };
    expectBuffer(0, 1, 30);
    expectBuffer(800, 2, 15);
    expectBuffer(2400, 4, 15);
    expectBuffer(frames - 800, 5, 15);
    // Frame 3200 is the first after buffer 4 ends (2400 + 800), the start of the silence.
    EXPECT_EQ(s[2 * 3200], 0);
    // The frame just before buffer 5 is the last one of the silence.
    EXPECT_EQ(s[2 * (frames - 801)], 0);
}

TEST(Programs, FilesStayInsideTheModulesFolder) {
    ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "files", "files.app");
    // data.bin and sub give the module a file and a folder to work with inside its own folder.
    std::ofstream(folder.path() / "data.bin") << "0123456789";
    std::filesystem::create_directory(folder.path() / "sub");
    const auto outside = folder.path().string() + "-outside";
    std::ofstream(outside) << "secret";
    // escape links to a file beside the folder, outside it. notes.txt links to a path outside that
    // does not exist yet.
    std::filesystem::create_symlink(outside, folder.path() / "escape");
    const auto planted = folder.path().string() + "-planted.txt";
    std::filesystem::create_symlink(planted, folder.path() / "notes.txt");
    // A FIFO inside the folder, left for the module to meet.
    mkfifo((folder.path() / "pipe").c_str(), 0600);

    RecordingHost host;
    const auto run = runProgram(folder, "files.app", host);
    // The outside files are removed before the remaining checks, so a failed check does not leave
    // them behind.
    std::filesystem::remove(outside);
    // Nothing done through notes.txt may create its target outside the folder.
    EXPECT_FALSE(std::filesystem::exists(planted));
    std::filesystem::remove(planted);
    EXPECT_EQ(run.failedChecks(), std::vector<std::string>{}) << run.log;
    EXPECT_EQ(run.end.result, 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "newdir"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.txt"));
    // Nothing may appear in the folder's parent directory.
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "stolen.bin"));
}
