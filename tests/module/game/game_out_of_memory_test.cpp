// The game module when memory runs out. Firmware allocations of start-up
// and loading are made to fail, one a run, and the firmware heap is limited
// to sizes across what the game needs. Each run must end as the game
// does when a library reports an error: result 1 when start-up failed, else
// 0 (an asset missing, the music silent), every heap block given back and
// no task alive; never a guest fault, an abort or a hang.
//
// The whole scripted session, every limit and damaged assets are swept by
// bench_game_faults.
#include "fault_sweep.h"

#include <gtest/gtest.h>

#include <sstream>

namespace game_e2e {
namespace {

// Start-up, loading and the splash, then SELECT there ends the game: the
// shortest session that loads everything. The port ignores buttons for
// 0.25 s after start-up; loading takes about 0.13 s.
constexpr double kLeave = 0.35;
constexpr double kUntil = 5.0;

// Every allocation of start-up (the libraries' initialisation, before the
// first asset) and of loading. Each worker runs its scenarios in one
// simulator, so a run costs its guest work; the whole session, play
// included, is swept by bench_game_faults.
constexpr uint64_t kStartUp = 100;
constexpr int kStride = 1;

// The runs are shared out among this many tests, which ctest runs at once.
constexpr int kShards = 8;

fs::path workDir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return fs::path(GAME_WORK_DIR) / info->test_suite_name() / name;
}

FaultSweep sweep() {
    FaultSweep s(GAME_SIMULATOR, GAME_MODULE_DIR, workDir());
    // Precise fault addresses are not needed to tell a clean end, and the
    // imprecise mode is faster.
    s.session(InputPlan().press(kLeave, "SELECT"), kUntil).jobs(1).hostTimeout(120);
    s.option("--imprecise-faults");
    return s;
}

SymbolTable symbols() {
    return SymbolTable::read(GAME_NM, fs::path(GAME_MODULE_DIR) / "tromble.app");
}

std::string describe(const FaultCase& c, const FaultOutcome& o, const SymbolTable& names) {
    std::ostringstream text;
    text << c.label << ": " << endingName(o.ending) << " (" << o.summary << ")";
    if (o.faultPc != 0)
        text << " at " << names.describe(o.faultPc) << ", lr " << names.describe(o.faultLr);
    return text.str();
}

void expectAllClean(const std::vector<FaultCase>& cases, const std::vector<FaultOutcome>& outcomes) {
    const SymbolTable names = symbols();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcomes[i].ending, Ending::Clean) << describe(cases[i], outcomes[i], names);
}

class FailedAllocation : public ::testing::TestWithParam<int> {};

// The runtime's heap makes two firmware allocations for each block, the
// block and its record; when the record's fails, the block is given back and
// the caller gets null, as when the block's fails. So only the allocations
// of blocks are failed here; the benchmark fails both.
TEST_P(FailedAllocation, OfStartUpAndLoadingEndsCleanly) {
    const FaultSweep s = sweep();
    const SimResult traced = s.runOnce({"--trace", "--trace-runtime"});
    ASSERT_EQ(classify(traced).ending, Ending::Clean) << classify(traced).summary;
    const std::vector<TracedAllocation> allocations = tracedAllocations(traced.log);
    ASSERT_EQ(static_cast<int64_t>(allocations.size()), traced.report.integer("heap_allocations"))
        << "the trace's mallocs are not the report's";

    std::vector<FaultCase> cases;
    int blocks = 0, picked = 0;
    for (const TracedAllocation& a : allocations) {
        // "gameLoadGame via _malloc_list_add": the block's record.
        const std::string record = "_malloc_list_add";
        if (a.caller.size() >= record.size() &&
            a.caller.compare(a.caller.size() - record.size(), record.size(), record) == 0)
            continue;
        if (a.number > kStartUp && blocks++ % kStride != 0)
            continue;
        if (picked++ % kShards != GetParam())
            continue;
        cases.push_back({"allocation " + std::to_string(a.number) + " (" +
                             std::to_string(a.size) + " bytes, from " +
                             a.caller + ")",
                         {"--fail-alloc", std::to_string(a.number)},
                         {}});
    }
    expectAllClean(cases, s.run(cases));
}

INSTANTIATE_TEST_SUITE_P(Shard, FailedAllocation, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param + 1) + "of" +
                                    std::to_string(kShards);
                         });

// Limits from a byte to what the session needs at most, a step apart, and
// in the window where Ogg decoding once faulted.
TEST(HeapLimit, AnyLimitEndsCleanly) {
    const FaultSweep s = sweep();
    const SimResult unlimited = s.runOnce();
    ASSERT_EQ(classify(unlimited).ending, Ending::Clean) << classify(unlimited).summary;
    const int64_t peak = unlimited.report.integer("heap_peak_bytes");
    ASSERT_GT(peak, 0);

    std::vector<int64_t> limits = {1, 650'000};
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i)
        limits.push_back(peak * i / kSteps);
    limits.push_back(peak - 1);
    std::vector<FaultCase> cases;
    for (int64_t limit : limits)
        cases.push_back({"heap limit " + std::to_string(limit),
                         {"--heap-limit", std::to_string(limit)},
                         {}});
    expectAllClean(cases, s.run(cases));
}

} // namespace
} // namespace game_e2e
