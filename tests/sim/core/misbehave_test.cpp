// Modules that go wrong: each run stops with its own outcome and a message
// that says what happened and where.
#include "program_run.h"

#include <gtest/gtest.h>

using namespace vandro::sim;

TEST(Misbehaving, EachFailureStopsTheRunWithAClearMessage) {
    struct Case {
        const char* scenario;
        Outcome outcome;
        const char* mentions;
    } cases[] = {
        {"null", Outcome::GuestFault, "read of 0x00000020"},
        {"undefined", Outcome::GuestFault, "undefined instruction"},
        {"jump", Outcome::GuestFault, "instruction fetch outside guest RAM at pc 0x0c000000"},
        {"unknown", Outcome::UnknownService, "OSTaskChangePrio"},
        {"abort", Outcome::Aborted, "abort"},
        {"badfree", Outcome::GuestFault, "free(0x10900004)"},
        {"badbuffer", Outcome::GuestFault, "fsys_fread"},
        {"spin", Outcome::TimeLimit, "time limit"},
        {"deadlock", Outcome::Deadlock, "semaphore"},
    };
    // Each case pairs a scenario with its outcome and a fragment the message must contain, such as
    // the faulting address or the name of the unknown service.
    for (const Case& c : cases) {
        simtest::ProgramFolder folder;
        // GTEST_SKIP returns from the test, so one missing image skips every case after it.
        INSTALL_OR_SKIP(folder, "misbehave", std::string(c.scenario) + ".app");
        simtest::RecordingHost host;
        Settings settings;
        // A one-second virtual limit lets the spin case end with TimeLimit well before the 60 s
        // default.
        settings.untilMicros = 1'000'000;
        const auto run =
            simtest::runProgram(folder, std::string(c.scenario) + ".app", host, settings);
        EXPECT_EQ(run.end.outcome, c.outcome) << c.scenario << ": " << run.end.message;
        EXPECT_NE(run.end.message.find(c.mentions), std::string::npos)
            << c.scenario << ": " << run.end.message;
    }
}

// The null scenario faults, and its message must carry a register dump, checked here through the
// register labels.
TEST(Misbehaving, FaultsShowTheRegisters) {
    simtest::ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "misbehave", "null.app");
    simtest::RecordingHost host;
    const auto run = simtest::runProgram(folder, "null.app", host);
    for (const char* reg : {" r0=", " sp=", " lr=", " pc=", "cpsr="})
        EXPECT_NE(run.end.message.find(reg), std::string::npos) << reg << run.end.message;
}

TEST(Misbehaving, TheQuitRequestReachesTheModule) {
    simtest::ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "misbehave", "quit.app");
    simtest::RecordingHost host;
    // The host reports quit from 50 ms of virtual time on. The module must answer by returning 7.
    host.keysAt = [](uint64_t us) { return KeyState{0, us >= 50'000}; };
    const auto run = simtest::runProgram(folder, "quit.app", host);
    EXPECT_EQ(run.end.outcome, Outcome::Returned);
    EXPECT_EQ(run.end.result, 7);
    EXPECT_GE(run.stats.virtualMicros, 50'000u);
    // Together with the lower bound, this allows the run to end at most 20 ms after the request
    // first appears.
    EXPECT_LT(run.stats.virtualMicros, 70'000u);
}

TEST(Misbehaving, TasksLeftBehindAreCounted) {
    simtest::ProgramFolder folder;
    INSTALL_OR_SKIP(folder, "misbehave", "leftover.app");
    simtest::RecordingHost host;
    const auto run = simtest::runProgram(folder, "leftover.app", host);
    EXPECT_EQ(run.end.result, 3);
    // Only the task at priority 20 is expected to outlive the run. The log must also record the
    // task that returned from its body.
    EXPECT_EQ(run.stats.tasksAlive, 1u) << "the waiting task; the returned one was deleted";
    EXPECT_EQ(run.stats.livePriorities, std::vector<unsigned>{20});
    EXPECT_NE(run.log.find("returned from its body"), std::string::npos);
}
