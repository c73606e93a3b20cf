// Runs the C++ module in the simulator, headless, under a heap limit, and
// reads what it reported on the debug console and what the simulator found
// at its end.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct ModuleRun {
    int status = -1;
    std::string output;
    std::vector<std::string> lines; // the module's reports, without "cxx: "
    sim_support::Report report;
    std::string reportText;
};

// The heap the module may take from the firmware: room for every check, and
// few enough 64 KB blocks that filling it is quick.
constexpr const char* kHeapLimit = "3000000";

const ModuleRun& moduleRun() {
    static const ModuleRun run = [] {
        const std::string report = std::string(WORK_DIR) + "/cxx_check.json";
        sim_support::Process sim(SIMULATOR);
        sim.args({"--headless", "--mute", "--until", "60s", "--heap-limit", kHeapLimit,
                  "--report", report, MODULE})
            .mergeErrors();
        const sim_support::Outcome outcome = sim.run();
        ModuleRun r;
        r.status = outcome.status;
        r.output = outcome.out;
        r.reportText = sim_support::readFile(report);
        r.report = sim_support::Report::load(report);
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("cxx: ", 0) == 0)
                r.lines.push_back(line.substr(5));
        return r;
    }();
    return run;
}

bool reported(const ModuleRun& run, const std::string& line) {
    for (const std::string& l : run.lines)
        if (l == line)
            return true;
    return false;
}

TEST(CxxModuleTest, EveryCheckPasses) {
    const ModuleRun& run = moduleRun();
    ASSERT_TRUE(reported(run, "main done")) << run.output;
    for (const char* name : {"static constructors", "throw across frames", "rethrow",
                             "throw through C", "throw through SDL", "rtti", "containers",
                             "iostream", "string streams", "exceptions on threads", "bad_alloc"})
        EXPECT_TRUE(reported(run, std::string(name) + " ok")) << name << ":\n" << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
}

// std::cout and std::cerr write to the debug console under CONSOLE_STDIO,
// formatted as on any other system.
TEST(CxxModuleTest, StandardStreamsReachTheDebugConsole) {
    const ModuleRun& run = moduleRun();
    EXPECT_NE(run.output.find("cout 42 2.5\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cerr ff\n"), std::string::npos) << run.output;
}

// After main: everything registered runs once, last registered first, static
// destructors and atexit handlers interleaved by when they were registered
// (A and B before main, then atexit 1, the function's static C, atexit 2).
TEST(CxxModuleTest, StaticDestructorsAndExitHandlersRunLastRegisteredFirst) {
    const ModuleRun& run = moduleRun();
    std::vector<std::string> ends;
    for (const std::string& line : run.lines)
        if (line.rfind("end ", 0) == 0)
            ends.push_back(line.substr(4));
    EXPECT_EQ(ends, (std::vector<std::string>{"atexit 2", "~C", "atexit 1", "~B", "~A"}))
        << run.output;
}

// The exception machinery's own blocks, the static objects' records and what
// the checks left are all on the tracked heap: nothing outlives the module,
// and the C++ library gives back its emergency pool itself, before the
// runtime would have to.
TEST(CxxModuleTest, NothingIsLeftOnTheFirmwareHeap) {
    const ModuleRun& run = moduleRun();
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
    EXPECT_FALSE(run.report.has("leaked_blocks")) << run.reportText;
    EXPECT_FALSE(run.report.has("error")) << run.reportText;
}

// An exception no catch takes ends the module as abort does (vandro-sim's
// status 70), in std::terminate, before anything after the throw runs.
TEST(CxxModuleTest, AnUncaughtExceptionEndsTheModuleThroughTerminate) {
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "60s", UNCAUGHT_MODULE}).mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    EXPECT_EQ(outcome.status, 70) << outcome.out;
    EXPECT_NE(outcome.out.find("cxx: before"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("cxx: after"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("terminate"), std::string::npos) << outcome.out;
}

} // namespace
