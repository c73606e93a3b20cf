// Runs the C library's modules in the simulator, headless: posix_check's
// tables, group by group, and the ways a module can end.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SimRun {
    int status = -1;
    std::string output;
    std::vector<std::string> lines; // the module's reports, without "posix: "
    sim_support::Report report;
    std::string reportText;
};

SimRun runModule(const std::string& name) {
    const std::string report = std::string(WORK_DIR) + "/" + name + ".json";
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "60s", "--report", report,
              std::string(MODULES) + "/" + name + ".app"})
        .mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    SimRun run;
    run.status = outcome.status;
    run.output = outcome.out;
    run.reportText = sim_support::readFile(report);
    run.report = sim_support::Report::load(report);
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("posix: ", 0) == 0)
            run.lines.push_back(line.substr(7));
    return run;
}

const SimRun& checkRun() {
    static const SimRun run = runModule("posix_check");
    return run;
}

class PosixGroup : public testing::TestWithParam<const char*> {};

// Every case of the group reported ok, and none failed.
TEST_P(PosixGroup, EveryCasePasses) {
    const SimRun& run = checkRun();
    const std::string group = std::string(GetParam()) + " ";
    int passed = 0;
    for (const std::string& line : run.lines) {
        if (line.rfind(group, 0) != 0)
            continue;
        EXPECT_EQ(line.substr(line.size() - 3), " ok") << line << "\n" << run.output;
        passed += line.substr(line.size() - 3) == " ok" ? 1 : 0;
    }
    EXPECT_GT(passed, 0) << "no case of " << GetParam() << " ran:\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixGroup,
                         testing::Values("directories", "status", "modes", "users", "signals"),
                         [](const auto& info) { return std::string(info.param); });

TEST(PosixCheck, EndsCleanLeavingNothingBehind) {
    const SimRun& run = checkRun();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "cleaned yes"), run.lines.end())
        << run.output;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
}

struct Ending {
    const char* module;
    int status;
    const char* reason;
    std::vector<std::string> lines; // what the module reported, in order
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.module;
}

const Ending endings[] = {
    // exit from an exit handler: the result is its status, and the handlers
    // not yet run still run.
    {"posix_exit_handler", 9, "returned",
     {"destructor", "atexit first", "atexit exits", "atexit last"}},
    // _exit: neither handlers nor destructors.
    {"posix_exit_quick", 4, "returned", {}},
    // exit from a signal handler is exit.
    {"posix_exit_signal", 6, "returned", {"handler 2", "destructor", "atexit last"}},
    // A signal without a handler ends the module as a process ends: 128 + its number.
    {"posix_signal_term", 128 + 15, "returned", {}},
    // An unhandled SIGABRT is abort.
    {"posix_signal_abort", 70, "aborted", {}},
    // A failed assert says what failed on the debug console, runs the
    // SIGABRT handler and aborts.
    {"posix_assert", 70, "aborted", {"abort handler 6"}},
    // exit on a thread while main waits for it, on a semaphore, in a loop of
    // delays; on the timer thread while main reads its events without waiting.
    {"exit_thread_join", 3, "returned", {"atexit", "atexit done"}},
    {"exit_thread_sem", 5, "returned", {"atexit", "atexit done"}},
    {"exit_thread_delay", 6, "returned", {"atexit", "atexit done"}},
    {"exit_thread_busy", 7, "returned", {"atexit", "atexit done"}},
    // exit in an audio callback, on the sound engine's task.
    {"exit_thread_audio", 9, "returned", {"atexit", "atexit done"}},
    // _exit on a thread: no handler.
    {"exit_thread_quick", 8, "returned", {}},
};

class PosixEnding : public testing::TestWithParam<Ending> {};

TEST_P(PosixEnding, EndsAsAProcessWould) {
    const Ending& e = GetParam();
    const SimRun run = runModule(e.module);
    EXPECT_EQ(run.status, e.status) << run.output;
    EXPECT_EQ(run.report.text("exit_reason"), e.reason) << run.reportText;
    EXPECT_EQ(run.lines, e.lines) << run.output;
    // abort stops the console where it stands; every other ending is AppMain's.
    if (std::string(e.reason) == "returned") {
        EXPECT_EQ(run.report.integer("tasks_alive"), 0) << run.reportText;
        EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
    }
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixEnding, testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.module); });

TEST(PosixAssert, NamesTheExpressionFileLineAndFunction) {
    const SimRun run = runModule("posix_assert");
    const std::string text = "Assertion failed: balls + 1 == 4, file ";
    const size_t at = run.output.find(text);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    EXPECT_NE(line.find("posix_check.cpp, line "), std::string::npos) << line;
    EXPECT_NE(line.find(", function int {anonymous}::ending(const char*)"), std::string::npos)
        << line;
}

} // namespace
