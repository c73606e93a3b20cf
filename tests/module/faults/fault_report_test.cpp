// Runs each fault module in vandro-sim and checks that the report explains
// it: the kind in words, the address and access, and a backtrace whose frames
// name the function and source line where the module went wrong, both in
// the text on standard error and in the JSON report.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The line of fault_module.cpp that carries `marker`.
int lineOf(const std::string& marker) {
    // Reads fault_module.cpp from the path in SOURCE and counts lines from 1, so the number
    // matches the file:line the simulator prints.
    std::ifstream source(SOURCE);
    int number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        // The first line holding "// " plus the marker wins; a marker that appears nowhere gives
        // -1, which callers reject with ASSERT_GT.
        if (line.find("// " + marker) != std::string::npos)
            return number;
    }
    return -1;
}

// -2 cannot clash with -1 ("no address reported") or with a real address; for this value the test
// skips the stop_address check entirely.
constexpr int64_t kAnyAddress = -2;

// One expected report per module: the exit status, the kind text, and the frame and line that must
// appear in the backtrace of the task named by prefix.
struct FaultCase {
    const char* name;     // the module is fault_<name>.app
    std::vector<std::string> options;
    int status;
    const char* kind;     // in the text and in stop_kind
    const char* prefix;   // the report's keys for the task that went wrong
    const char* function; // a frame of its backtrace...
    const char* marker;   // ...at the line of this marker
    const char* access;   // "write", "read" or empty
    int64_t address;      // -1: none reported, kAnyAddress: some
};

// gtest shows the case by its name, not its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

std::string printName(const testing::TestParamInfo<FaultCase>& info) {
    return info.param.name;
}

// The raw JSON is kept only to print in failure messages; checks go through the parsed Report.
struct FaultRun {
    sim_support::Outcome outcome;
    sim_support::Report report;
    std::string json;
};

FaultRun runModule(const std::string& name, const std::vector<std::string>& options) {
    // Each module writes its own report file under WORK_DIR, so a run never reads another run's
    // report.
    const std::string report = std::string(WORK_DIR) + "/fault_" + name + ".json";
    sim_support::Process sim(SIMULATOR);
    // Case options come after the defaults, so a case can pass a second --until; the time-limit
    // test below does this with 300ms.
    sim.args({"--headless", "--until", "10s", "--report", report})
        .args(options)
        .arg(std::string(MODULE_DIR) + "/fault_" + name + ".app")
        .timeout(60);
    FaultRun run;
    run.outcome = sim.run();
    run.json = sim_support::readFile(report);
    run.report = sim_support::Report::load(report);
    return run;
}

// The index of the frame under `prefix` that names `function`, or -1.
int frameOf(const sim_support::Report& report, const std::string& prefix,
            const std::string& function) {
    // Frames are numbered from 0 without gaps, and the first index with no _pc key ends the scan.
    // The innermost frame naming the function is returned.
    for (int i = 0; report.has(prefix + "frame_" + std::to_string(i) + "_pc"); ++i)
        if (report.text(prefix + "frame_" + std::to_string(i) + "_function") == function)
            return i;
    return -1;
}

class FaultReport : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultReport, NamesKindFunctionLineAndBacktrace) {
    const FaultCase& c = GetParam();
    const FaultRun run = runModule(c.name, c.options);
    const std::string& err = run.outcome.err;
    EXPECT_EQ(run.outcome.status, c.status) << err;
    ASSERT_FALSE(run.report.empty()) << err;

    // Both checks are substring searches, so the report may add detail around the expected kind.
    EXPECT_NE(run.report.text("stop_kind").find(c.kind), std::string::npos) << run.json;
    EXPECT_NE(err.find(c.kind), std::string::npos) << err;
    // Access is compared exactly, so an empty expectation requires stop_access to read as empty
    // text.
    EXPECT_EQ(run.report.text("stop_access"), c.access) << run.json;
    if (c.address != kAnyAddress) {
        EXPECT_EQ(run.report.integer("stop_address"), c.address) << run.json;
    }

    // The expected line comes from the source at run time, so editing fault_module.cpp above a
    // marker does not break the test.
    const int line = lineOf(c.marker);
    ASSERT_GT(line, 0) << c.marker;
    const std::string where = "fault_module.cpp:" + std::to_string(line);
    // The function may sit in any frame, not only the top one: an abort or OSSemPend call leaves
    // library frames above it.
    const int frame = frameOf(run.report, c.prefix, c.function);
    ASSERT_GE(frame, 0) << c.function << " is in no frame:\n" << run.json;
    const std::string source =
        run.report.text(std::string(c.prefix) + "frame_" + std::to_string(frame) + "_source");
    EXPECT_NE(source.find(where), std::string::npos) << source;
    EXPECT_NE(err.find(std::string(c.function) + " at "), std::string::npos) << err;
    // The text check only requires "function at " and file:line somewhere on standard error, not
    // on the same line.
    EXPECT_NE(err.find(where), std::string::npos) << err;
    // Every backtrace reaches the module's main or a task's body.
    const std::string backtrace = run.report.text(std::string(c.prefix) + "backtrace");
    // The deadlock case reads task_10_, whose backtrace reaches main; the "waiter" alternative
    // covers a task's own body.
    EXPECT_TRUE(backtrace.find("main") != std::string::npos ||
                backtrace.find("waiter") != std::string::npos)
        << backtrace;
}

// Exit statuses seen here: 68 for a memory or heap fault, 70 for abort, 71 for deadlock, 75 for
// the watchdog hang, 69 for the time limit and 0 for a clean end.
INSTANTIATE_TEST_SUITE_P(
    Modules, FaultReport,
    testing::Values(
        FaultCase{"null_write", {}, 68, "memory access outside guest RAM", "stop_",
                  "storeThrough", "fault: null write", "write", 0},
        FaultCase{"thumb_null_write", {}, 68, "memory access outside guest RAM", "stop_",
                  "storeThrough", "fault: null write", "write", 0},
        FaultCase{"abort", {}, 70, "the module called abort", "stop_", "giveUp",
                  "fault: abort", "", -1},
        FaultCase{"stack_overflow", {}, 68, "stack overflow into the guard", "stop_", "recurse",
                  "fault: stack overflow", "write", kAnyAddress},
        FaultCase{"bad_free", {}, 68, "free of a pointer the heap never handed out", "stop_",
                  "freeStranger", "fault: bad free", "", 0x12801234},
        FaultCase{"deadlock", {}, 71, "deadlock", "task_10_", "waitForEver", "fault: deadlock (main)",
                  "", -1},
        FaultCase{"endless_loop", {"--watchdog", "500ms"}, 75,
                  "hang: the task ran 0.5s without blocking", "stop_", "spin",
                  "fault: endless loop", "", -1}),
    printName);

TEST(FaultReport, AStackOverflowFaultsJustBelowTheMainStack) {
    const FaultRun run = runModule("stack_overflow", {});
    const int64_t address = run.report.integer("stop_address");
    EXPECT_GE(address, 0x101F0000) << run.json;
    EXPECT_LT(address, 0x10200000) << run.json;
}

TEST(FaultReport, ADeadlockShowsEveryWaitingTaskWithItsEntry) {
    const FaultRun run = runModule("deadlock", {});
    // Task keys carry the priority: the main task runs at 10 with entry AppMain, and waitForEver
    // created waiter at priority 20.
    EXPECT_EQ(run.report.text("task_10_task_entry"), "AppMain") << run.json;
    EXPECT_EQ(run.report.text("task_20_task_entry"), "waiter") << run.json;
    const int frame = frameOf(run.report, "task_20_", "waiter");
    ASSERT_GE(frame, 0) << run.json;
    EXPECT_NE(run.report.text("task_20_frame_" + std::to_string(frame) + "_source")
                  .find("fault_module.cpp:" + std::to_string(lineOf("fault: deadlock (waiter)"))),
              std::string::npos)
        << run.json;
}

TEST(FaultReport, TheTimeLimitIsOneLineAndTheReportNamesTheTaskThatSpun) {
    // No watchdog is given, so the 300ms limit ends the spin; the report still names spin and the
    // priority-10 task that was running.
    const FaultRun run = runModule("endless_loop", {"--until", "300ms"});
    EXPECT_EQ(run.outcome.status, 69) << run.outcome.err;
    EXPECT_EQ(run.report.text("exit_reason"), "time limit") << run.json;
    EXPECT_EQ(run.report.text("stop_function"), "spin") << run.json;
    EXPECT_EQ(run.report.integer("stop_task_priority"), 10) << run.json;
    // Exact equality: a time limit prints that one line and nothing else on standard error.
    EXPECT_EQ(run.outcome.err, "vandro-sim: time limit reached at 0.3s\n");
}

TEST(FaultReport, LeaksAreChargedToTheFunctionThatAllocated) {
    const FaultRun run = runModule("leak", {});
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(run.report.integer("leaked_blocks"), 3) << run.json;
    // 300 = 3 blocks × 100 bytes; the 64-byte block that leakSome frees is not counted.
    EXPECT_EQ(run.report.integer("leaked_bytes"), 300) << run.json;
    EXPECT_EQ(run.report.text("leak_0_function"), "leakSome") << run.json;
    EXPECT_NE(run.report.text("leak_0_source")
                  .find("fault_module.cpp:" + std::to_string(lineOf("fault: leak"))),
              std::string::npos)
        << run.json;
    EXPECT_NE(run.outcome.err.find("300 bytes in 3 blocks from leakSome"), std::string::npos)
        << run.outcome.err;
    // The runtime still gives everything back: the module's end is unchanged.
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.json;
}

TEST(FaultReport, AModuleWithoutLeaksReportsNone) {
    const FaultRun run = runModule("abort", {});
    // The key must be absent, not zero, when nothing leaked.
    EXPECT_FALSE(run.report.has("leaked_blocks")) << run.json;
}

} // namespace
