// Memory mappings and aligned blocks in the simulator: mman_check's tables
// group by group, and a module that maps, opens, closes and unmaps holds no
// more at its end than one that only opens and closes.
#include <gtest/gtest.h>

#include "module_run.h"

namespace {

const ModuleRun& checkRun() {
    static const ModuleRun run = runPosixModule("mman_check", "mman: ");
    return run;
}

class MappingGroup : public testing::TestWithParam<const char*> {};

TEST_P(MappingGroup, EveryCasePasses) {
    EXPECT_TRUE(everyCasePasses(checkRun(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Mappings, MappingGroup,
                         testing::Values("anonymous", "files", "control", "aligned"),
                         [](const auto& info) { return std::string(info.param); });

TEST(MappingCheck, EndsCleanly) {
    const ModuleRun& run = checkRun();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.report.text("exit_reason"), "returned") << run.reportText;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
}

TEST(MappingCheck, UnmappedMemoryIsNoLeak) {
    const ModuleRun mapped = runPosixModule("mman_balance", "mman: ");
    const ModuleRun opened = runPosixModule("mman_opens", "mman: ");
    ASSERT_EQ(mapped.status, 0) << mapped.output;
    ASSERT_EQ(opened.status, 0) << opened.output;
    EXPECT_EQ(mapped.report.integer("leaked_blocks"), opened.report.integer("leaked_blocks"))
        << mapped.reportText << "\n" << opened.reportText;
    EXPECT_EQ(mapped.report.integer("leaked_bytes"), opened.report.integer("leaked_bytes"));
}

} // namespace
