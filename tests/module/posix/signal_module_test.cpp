// Signals with information and the module's own faults, in the simulator:
// signal_check's tables group by group, and the faults no handler takes,
// which end the run with the simulator's fault report as before.
#include <gtest/gtest.h>

#include "module_run.h"

namespace {

const ModuleRun& checkRun() {
    static const ModuleRun run = runPosixModule("signal_check", "signals: ");
    return run;
}

const ModuleRun& thumbRun() {
    static const ModuleRun run = runPosixModule("signal_check_thumb", "signals: ");
    return run;
}

class SignalGroup : public testing::TestWithParam<const char*> {};

TEST_P(SignalGroup, EveryCasePasses) {
    EXPECT_TRUE(everyCasePasses(checkRun(), GetParam()));
}

// A fault in Thumb code resumes in Thumb code.
TEST_P(SignalGroup, EveryCasePassesInThumbCode) {
    EXPECT_TRUE(everyCasePasses(thumbRun(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalGroup,
                         testing::Values("faults", "info", "division", "jumps"),
                         [](const auto& info) { return std::string(info.param); });

TEST(SignalCheck, EndsCleanly) {
    const ModuleRun& run = checkRun();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.report.text("exit_reason"), "returned") << run.reportText;
    // No leak: the report leaves the field out.
    EXPECT_LE(run.report.integer("leaked_blocks"), 0) << run.reportText;
}

struct Ending {
    const char* module;
    int status;
    const char* reason;
    std::vector<std::string> lines; // what the module reported, in order
    int64_t stopAddress;            // of the fault in the report; -1: not a fault
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.module;
}

const Ending endings[] = {
    // No handler: the fault report, as without signals.
    {"signal_fault_unhandled", 68, "guest fault", {}, 8},
    // The handler returns to the instruction, which faults again.
    {"signal_fault_returns", 68, "guest fault", {"handler 11"}, 8},
    // Faults reach the runtime (a SIGILL handler), but SIGSEGV is ignored.
    {"signal_fault_ignored", 68, "guest fault", {}, 8},
    // longjmp out of the handler leaves SIGSEGV blocked: the next fault ends it.
    {"signal_fault_longjmp", 68, "guest fault", {"handler 11"}, 12},
    // A division by zero with SIGFPE at its default action aborts.
    {"signal_division_default", 70, "aborted", {}, -1},
};

class SignalEnding : public testing::TestWithParam<Ending> {};

TEST_P(SignalEnding, EndsAsAProcessWould) {
    const Ending& e = GetParam();
    const ModuleRun run = runPosixModule(e.module, "signals: ");
    EXPECT_EQ(run.status, e.status) << run.output;
    EXPECT_EQ(run.report.text("exit_reason"), e.reason) << run.reportText;
    EXPECT_EQ(run.lines, e.lines) << run.output;
    // The report is the one a fault without signals gives: where it read.
    if (e.stopAddress >= 0) {
        EXPECT_EQ(run.report.integer("stop_address"), e.stopAddress) << run.reportText;
        EXPECT_EQ(run.report.text("stop_function"), "(anonymous namespace)::readAt(unsigned int)")
            << run.reportText;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnding, testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.module); });

} // namespace
