// Runs the POSIX threads' modules in the simulator, headless: pthread_check's
// tables, group by group, and the ways a module with threads ends.
#include <gtest/gtest.h>

#include "../posix/module_run.h"

#include <string>

namespace {

using SimRun = ModuleRun;

SimRun runModule(const std::string& name) { return runPosixModule(name, "pthread: "); }

const SimRun& checkRun() {
    static const SimRun run = runModule("pthread_check");
    return run;
}

class PthreadGroup : public testing::TestWithParam<const char*> {};

// Every case of the group reported ok, and none failed.
TEST_P(PthreadGroup, EveryCasePasses) {
    EXPECT_TRUE(everyCasePasses(checkRun(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Pthread, PthreadGroup,
                         testing::Values("threads", "mutexes", "conditions", "once", "keys",
                                         "semaphores", "rwlocks"),
                         [](const auto& info) { return std::string(info.param); });

// Joined threads, detached ones and the keys' values all went back before
// main returned: the leak report names nothing, and no task outlives it.
TEST(PthreadCheck, EndsCleanLeavingNothingBehind) {
    const SimRun& run = checkRun();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.report.integer("tasks_alive"), 0) << run.reportText;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
    EXPECT_FALSE(run.report.has("leaked_blocks")) << run.reportText;
}

// SDL's threads and POSIX threads mixed in one program (pthread_sdl): POSIX
// calls on an SDL thread, SDL's locks on a POSIX thread, one band of
// priorities for both.
TEST(PthreadSdl, BothKindsOfThreadAreTheSameTasks) {
    const SimRun run = runModule("pthread_sdl");
    EXPECT_EQ(run.status, 0) << run.output;
    int passed = 0;
    for (const std::string& line : run.lines) {
        EXPECT_EQ(line.substr(line.size() - 3), " ok") << line << "\n" << run.output;
        passed += line.substr(line.size() - 3) == " ok" ? 1 : 0;
    }
    EXPECT_EQ(passed, 3) << run.output;
    EXPECT_EQ(run.report.integer("tasks_alive"), 0) << run.reportText;
    EXPECT_FALSE(run.report.has("leaked_blocks")) << run.reportText;
}

struct Ending {
    const char* module;
    int status;
    std::vector<std::string> lines; // what the module reported, in order
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.module;
}

const Ending endings[] = {
    // pthread_exit on main: its keys' destructors run, the threads finish,
    // and the module ends with status 0.
    {"pthread_exit_main", 0, {"main destructor", "worker 1 done", "worker 2 done"}},
    // exit on a thread while main joins it: main leaves at once with the status.
    {"pthread_exit_thread", 5, {}},
};

class PthreadEnding : public testing::TestWithParam<Ending> {};

TEST_P(PthreadEnding, EndsAsAProcessWould) {
    const Ending& e = GetParam();
    const SimRun run = runModule(e.module);
    EXPECT_EQ(run.status, e.status) << run.output;
    EXPECT_EQ(run.report.text("exit_reason"), "returned") << run.reportText;
    EXPECT_EQ(run.lines, e.lines) << run.output;
    EXPECT_EQ(run.report.integer("tasks_alive"), 0) << run.reportText;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
    // Threads the end stopped and detached ones are the system's to free,
    // not blocks the program leaked.
    EXPECT_FALSE(run.report.has("leaked_blocks")) << run.reportText;
}

INSTANTIATE_TEST_SUITE_P(Pthread, PthreadEnding, testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.module); });

// The schedule explorer moves the ticks and interrupts against the threads:
// no schedule may make pthread_check's cases or pthread_sweep's workers (a
// mutex, a condition with time-outs, a semaphore, keys, detached threads)
// fail, hang, leak or leave a task.
class PthreadExplorer : public testing::TestWithParam<const char*> {};

TEST_P(PthreadExplorer, NoScheduleBreaksTheThreads) {
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "60s", "--explore", "24",
              std::string(MODULES) + "/" + GetParam() + ".app"})
        .mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    EXPECT_EQ(outcome.status, 0) << outcome.out;
}

INSTANTIATE_TEST_SUITE_P(Pthread, PthreadExplorer, testing::Values("pthread_check", "pthread_sweep"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
