// Runs the runtime's modules in the simulator, headless, and reads what they
// reported on the serial line and what the simulator found at their end.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <filesystem>
#include <set>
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

// A module that fills drive A: and opens files until refused, each time in a
// fresh folder of its own: the refusals are results the module sees, and the
// folder on the host grows by no more than the limit.
TEST(RuntimeModuleTest, AFullDriveAndAFullFileTableAreErrorsNotFaults) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        uint64_t limit;
        std::vector<std::string> lines;
        std::set<std::string> files; // beside the module at the end
    };
    const std::string full = " enospc 1 fputc -1 enospc 1 eof 1";
    const Case cases[] = {
        {"quota_64k", {"--drive-limit", "64K"}, 64 << 10,
         {"open 32 reopen 1", "fill fill.bin wrote 65536 short 536" + full, "mkdir when full 0",
          "remove 1", "small 100", "fill again.bin wrote 61440 short 440" + full},
         {"small.bin", "again.bin"}},
        // Clusters are whole: 10000 bytes hold two of them.
        {"quota_odd", {"--drive-limit", "10000", "--open-files", "40"}, 10000,
         {"open 40 reopen 1", "fill fill.bin wrote 8192 short 192" + full, "mkdir when full 0",
          "remove 1", "small 100", "fill again.bin wrote 4096 short 96" + full},
         {"small.bin", "again.bin"}},
        // No room for even a new file's first cluster.
        {"quota_none", {"--drive-limit", "0", "--open-files", "3"}, 0,
         {"open 3 reopen 1", "fill fill.bin cannot open", "mkdir when full 0", "remove 0",
          "small 0", "fill again.bin cannot open"},
         {}},
    };
    for (const Case& c : cases) {
        const fs::path folder = fs::path(WORK_DIR) / c.name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(QUOTA_MODULE, folder / "drive_quota.app");
        sim_support::Process sim(SIMULATOR);
        sim.args({"--headless", "--until", "60s"})
            .args(c.options)
            .arg((folder / "drive_quota.app").string())
            .mergeErrors();
        const sim_support::Outcome outcome = sim.run();
        EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.out;
        std::vector<std::string> lines;
        std::istringstream text(outcome.out);
        for (std::string line; std::getline(text, line);)
            if (line.rfind("quota: ", 0) == 0)
                lines.push_back(line.substr(7));
        EXPECT_EQ(lines, c.lines) << c.name;

        std::set<std::string> files;
        uint64_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() == "drive_quota.app")
                continue;
            files.insert(entry.path().filename().string());
            bytes += entry.is_regular_file() ? entry.file_size() : 0;
        }
        EXPECT_EQ(files, c.files) << c.name;
        EXPECT_LE(bytes, c.limit) << c.name;
    }
}

} // namespace
