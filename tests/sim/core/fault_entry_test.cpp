// The fault entry: a module that names one runs it on the faulting task with
// the fault's record, and resumes the registers it chooses; a fault it
// cannot or does not handle stops the run as every fault does.
#include "program_run.h"

#include <gtest/gtest.h>

using namespace vandro::sim;

namespace {

simtest::ProgramRun runScenario(simtest::ProgramFolder& folder, const std::string& scenario) {
    simtest::RecordingHost host;
    Settings settings;
    settings.untilMicros = 2'000'000;
    return simtest::runProgram(folder, scenario + ".app", host, settings);
}

} // namespace

TEST(FaultEntry, TheModuleHandlesItsFaultAndRunsOn) {
    for (const char* scenario : {"read", "write", "undefined", "task"}) {
        simtest::ProgramFolder folder;
        INSTALL_OR_SKIP(folder, "fault_entry", std::string(scenario) + ".app");
        const auto run = runScenario(folder, scenario);
        EXPECT_EQ(run.end.outcome, Outcome::Returned) << scenario << ": " << run.end.message;
        EXPECT_EQ(run.end.result, 0) << scenario << ":\n" << run.log;
        EXPECT_TRUE(run.failedChecks().empty()) << scenario << ":\n" << run.log;
    }
}

TEST(FaultEntry, AFaultItCannotTakeStopsTheRunAsEver) {
    struct Case {
        const char* scenario;
        Outcome outcome;
        const char* mentions;
    } cases[] = {
        // The entry resumes the faulting instruction unchanged: it faults again.
        {"again", Outcome::GuestFault, "read of 0x00000008"},
        {"removed", Outcome::GuestFault, "read of 0x00000008"},
        // No stack below the stack pointer to take the record.
        {"nostack", Outcome::GuestFault, "read of 0x00000004"},
        // Another use of the service than ours.
        {"otherkey", Outcome::UnknownService, "free_irq(0x00000005)"},
    };
    for (const Case& c : cases) {
        simtest::ProgramFolder folder;
        INSTALL_OR_SKIP(folder, "fault_entry", std::string(c.scenario) + ".app");
        const auto run = runScenario(folder, c.scenario);
        EXPECT_EQ(run.end.outcome, c.outcome) << c.scenario << ": " << run.end.message;
        EXPECT_NE(run.end.message.find(c.mentions), std::string::npos)
            << c.scenario << ": " << run.end.message;
        if (c.outcome == Outcome::GuestFault) {
            ASSERT_TRUE(run.end.site) << c.scenario;
            EXPECT_FALSE(run.end.site->inService) << c.scenario;
        }
    }
}

TEST(FaultEntry, AnEntryOutsideRamIsRefused) {
    simtest::ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "fault_entry", "badentry.app");
    const auto run = runScenario(folder, "badentry");
    EXPECT_EQ(run.end.outcome, Outcome::Returned) << run.end.message;
    EXPECT_EQ(run.end.result, -1);
}
