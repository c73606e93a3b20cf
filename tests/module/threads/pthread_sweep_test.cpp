// The POSIX threads when memory runs out: each allocation the pthread_sweep
// module makes (thread records, stacks, key values, the program's own) is
// failed in a run of its own, and the heap is limited to sizes across what
// it needs. Every run must end as a careful program does: result 0 or 1
// (pthread_create answers EAGAIN, never another error), every heap block
// given back, no block left over when main returns and no task alive; never
// a fault, an abort, a hang or a task left waiting.
#include "fault_sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace game_e2e;

FaultSweep sweep(const std::string& name) {
    FaultSweep s(SIMULATOR, MODULES, fs::path(SWEEP_WORK_DIR) / name, "pthread_sweep.app");
    s.session(InputPlan(), 10.0).hostTimeout(120);
    return s;
}

void expectAllClean(const std::vector<FaultCase>& cases, const std::vector<FaultOutcome>& outcomes) {
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(outcomes[i].ending, Ending::Clean)
            << cases[i].label << ": " << endingName(outcomes[i].ending) << " ("
            << outcomes[i].summary << ")";
        EXPECT_EQ(outcomes[i].leakedBlocks, 0) << cases[i].label << ": " << outcomes[i].summary;
    }
}

TEST(PthreadSweep, EveryFailedAllocationEndsCleanly) {
    const FaultSweep s = sweep("allocation");
    const SimResult traced = s.runOnce({"--trace", "--trace-runtime"});
    ASSERT_EQ(classify(traced).ending, Ending::Clean) << classify(traced).summary;
    ASSERT_EQ(traced.report.integer("result"), 0) << traced.log;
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

TEST(PthreadSweep, AnyHeapLimitEndsCleanly) {
    const FaultSweep s = sweep("limit");
    const SimResult plain = s.runOnce();
    ASSERT_EQ(plain.report.integer("result"), 0) << plain.log;
    const int64_t peak = plain.report.integer("heap_peak_bytes");
    ASSERT_GT(peak, 0);
    std::vector<FaultCase> cases;
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
        const int64_t limit = i == 0 ? 1 : (i == kSteps ? peak - 1 : peak * i / kSteps);
        cases.push_back({"heap limit " + std::to_string(limit),
                         {"--heap-limit", std::to_string(limit)},
                         {}});
    }
    expectAllClean(cases, s.run(cases));
}

} // namespace
