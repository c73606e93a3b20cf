// Runs the runtime's modules in the simulator, headless, and reads what they
// reported on the serial line and what the simulator found at their end.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct SimRun {
    int status = -1;
    std::vector<std::string> lines; // the module's reports, without "runtime: "
    std::string output;
    sim_support::Report report;
    std::string reportText; // as written, for failure messages
};

SimRun runModule(const std::string& name, const std::string& module) {
    const std::string report = std::string(WORK_DIR) + "/" + name + ".json";
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "60s", "--report", report, module}).mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    SimRun run;
    run.status = outcome.status;
    run.output = outcome.out;
    run.reportText = sim_support::readFile(report);
    run.report = sim_support::Report::load(report);
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("runtime: ", 0) == 0)
            run.lines.push_back(line.substr(9));
    return run;
}

const SimRun& checkRun() {
    static const SimRun run = runModule("runtime_check", MODULE);
    return run;
}

TEST(RuntimeModuleTest, TheSmallestModuleReturnsMainsResult) {
    SimRun run = runModule("hello", HELLO_MODULE);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
}

TEST(RuntimeModuleTest, EveryCheckPasses) {
    const SimRun& run = checkRun();
    ASSERT_FALSE(run.lines.empty()) << run.output;
    for (const char* name :
         {"constructor", "data",       "argv",   "directory",  "errno",
          "snprintf",    "printf",     "clock",  "heap",       "strdup",
          "write",       "read",       "stat",   "stat drive", "missing",
          "rename",      "descriptor", "remove", "serial",     "memory stream",
          "unistd write", "unistd read", "unistd names", "fscanf", "fscanf memory",
          "sscanf",      "scanf",      "transfer error"}) {
        bool passed = false;
        for (const std::string& line : run.lines)
            passed = passed || line == std::string(name) + " ok";
        EXPECT_TRUE(passed) << name << " did not pass:\n" << run.output;
    }
}

TEST(RuntimeModuleTest, ExitRunsDestructorsThenHandlersLastFirst) {
    const SimRun& run = checkRun();
    EXPECT_EQ(run.status, 7) << run.output;
    EXPECT_EQ(run.report.integer("result"), 7);
    std::vector<std::string> tail;
    bool after = false;
    for (const std::string& line : run.lines) {
        if (after)
            tail.push_back(line);
        after = after || line == "main done";
    }
    EXPECT_EQ(tail, (std::vector<std::string>{"destructor", "atexit 3", "atexit 2", "atexit 1"}));
}

TEST(RuntimeModuleTest, NothingIsLeftOnTheFirmwareHeapOrPrinted) {
    const SimRun& run = checkRun();
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
    EXPECT_EQ(run.output.find("nowhere"), std::string::npos)
        << "printf reached the firmware's console";
}

// The sound engine's tasks, still running when main returns, are stopped
// before the heap they mix into is released: none is alive after AppMain, and
// the firmware heap is empty.
TEST(RuntimeModuleTest, TasksLeftRunningByMainEndBeforeTheHeapIsReleased) {
    SimRun run = runModule("audio_left_open", std::string(DEBUG_MODULES) + "/audio_left_open.app");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("fills yes"), std::string::npos) << run.output;
    EXPECT_EQ(run.report.integer("tasks_alive"), 0) << run.reportText;
    EXPECT_FALSE(run.report.has("error")) << run.reportText;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
}

// One program, linked without and with the console's standard streams.
TEST(RuntimeModuleTest, StandardStreamsReachTheDebugConsoleOnlyWhenLinkedForIt) {
    struct Case {
        const char* module;
        const char* output;
    };
    const Case cases[] = {
        {"debug_silent", "debug_printf 1\nend 0\n"},
        // puts adds the newline, as C has it.
        {"debug_console", "debug_printf 1\nprintf two\nstderr 3\nfputs\nputs ends its line\n"
                          "p\nfwrite\nCOM0 7\n"
                          "perror: No such file or directory\nend 0\n"},
    };
    for (const Case& c : cases) {
        SimRun run = runModule(c.module, std::string(DEBUG_MODULES) + "/" + c.module + ".app");
        EXPECT_EQ(run.status, 0) << c.module << "\n" << run.output;
        EXPECT_EQ(run.output, c.output) << c.module;
    }
}

} // namespace
