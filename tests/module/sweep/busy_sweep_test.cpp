// The busy module (threads, a timer, a scaled screen, a folder listing)
// when memory runs out: each firmware allocation it makes is failed in a run
// of its own, and the heap is limited to sizes across what it needs. Every
// run must end as a careful program does: result 0 or 1, every heap block
// given back and no task alive; never a fault, an abort, a hang or a task
// left waiting.
#include "fault_sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace game_e2e;

constexpr double kUntil = 10.0;

FaultSweep sweep(const std::string& name) {
    FaultSweep s(SIMULATOR, BUSY_MODULE_DIR, fs::path(SWEEP_WORK_DIR) / name, "busy.app");
    s.session(InputPlan(), kUntil).hostTimeout(120);
    s.option("--imprecise-faults");
    return s;
}

void expectAllClean(const std::vector<FaultCase>& cases, const std::vector<FaultOutcome>& outcomes) {
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcomes[i].ending, Ending::Clean)
            << cases[i].label << ": " << endingName(outcomes[i].ending) << " ("
            << outcomes[i].summary << ")";
}

// The module with nothing in its way: it must return 0, or the sweeps below
// would prove nothing.
SimResult unhindered(const FaultSweep& s, const std::vector<std::string>& options = {}) {
    SimResult r = s.runOnce(options);
    EXPECT_EQ(classify(r).ending, Ending::Clean) << classify(r).summary;
    EXPECT_EQ(r.report.integer("result"), 0) << r.log;
    return r;
}

TEST(BusySweep, EveryFailedAllocationEndsCleanly) {
    const FaultSweep s = sweep("allocation");
    const SimResult traced = unhindered(s, {"--trace", "--trace-runtime"});
    const std::vector<TracedAllocation> allocations = tracedAllocations(traced.log);
    ASSERT_EQ(static_cast<int64_t>(allocations.size()), traced.report.integer("heap_allocations"));
    std::vector<FaultCase> cases;
    for (const TracedAllocation& a : allocations)
        cases.push_back({"allocation " + std::to_string(a.number) + " (" +
                             std::to_string(a.size) + " bytes, from " + a.caller + ")",
                         {"--fail-alloc", std::to_string(a.number)},
                         {}});
    expectAllClean(cases, s.run(cases));
}

TEST(BusySweep, AnyHeapLimitEndsCleanly) {
    const FaultSweep s = sweep("limit");
    const int64_t peak = unhindered(s).report.integer("heap_peak_bytes");
    ASSERT_GT(peak, 0);
    std::vector<FaultCase> cases;
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const int64_t limit = i == 0 ? 1 : (i == kSteps ? peak - 1 : peak * i / kSteps);
        cases.push_back({"heap limit " + std::to_string(limit),
                         {"--heap-limit", std::to_string(limit)},
                         {}});
    }
    expectAllClean(cases, s.run(cases));
}

} // namespace
