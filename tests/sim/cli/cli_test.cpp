#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

struct Result {
    int status;
    std::string output; // standard output and error together
};

Result simulate(const Args& arguments) {
    const sim_support::Outcome outcome =
        sim_support::Process(VANDRO_SIM).args(arguments).mergeErrors().run();
    return {outcome.status, outcome.out};
}

// The options of a table row, written as one line for the failure messages.
Args words(const std::string& line) {
    std::istringstream in(line);
    Args out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vandro-cli-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The program copied in as `name`, or empty when it is not built.
    std::string install(const std::string& program, const std::string& name) {
        const fs::path image = fs::path(SIM_PROGRAMS_DIR) / (program + ".app");
        if (!fs::exists(image))
            return {};
        fs::copy_file(image, dir_ / name);
        return (dir_ / name).string();
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

#define PROGRAM_OR_SKIP(var, program, name)                                                        \
    const std::string var = install(program, name);                                                \
    if (var.empty())                                                                               \
    GTEST_SKIP() << "build the console tree first"

} // namespace

TEST_F(Cli, ExitStatusesTellHowTheRunEnded) {
    struct Case {
        const char* program;
        const char* name;
        const char* options;
        int status;
        const char* says;
    } cases[] = {
        {"basics", "basics.app", "", 42, "path A:\\GAME\\basics.app"},
        {"misbehave", "spin.app", "--until 100ms", 69, "time limit reached at 100000 us"},
        {"misbehave", "unknown.app", "", 67, "OSTaskQuery"},
        {"misbehave", "null.app", "", 68, "read of 0x00000020"},
        {"misbehave", "abort.app", "", 70, "abort"},
        {"misbehave", "deadlock.app", "", 71, "semaphore"},
        {"basics", "basics.app", "--bogus", 64, "unknown option '--bogus'"},
        {"basics", "basics.app", "--scale 99", 64, "--scale wants a whole number from 1 to 16"},
        {"basics", "basics.app", "--until soon", 64, "--until"},
        {"basics", "basics.app", "--record x.txt", 64, "--record"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PROGRAM_OR_SKIP(module, c.program, c.name);
        Args args = words(c.options);
        args.insert(args.begin(), "--headless");
        args.push_back(module);
        const Result r = simulate(args);
        EXPECT_EQ(r.status, c.status) << c.name << " " << c.options << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << "\n" << r.output;
    }
}

TEST_F(Cli, ImagesThatCannotBeRunHaveTheirOwnStatuses) {
    std::ofstream(dir_ / "junk.app") << "not a module";
    Result r = simulate({"--headless", file("junk.app")});
    EXPECT_EQ(r.status, 65) << r.output;
    EXPECT_NE(r.output.find("bad module image"), std::string::npos) << r.output;
    r = simulate({"--headless", file("missing.app")});
    EXPECT_EQ(r.status, 66) << r.output;
    r = simulate({});
    EXPECT_EQ(r.status, 64) << r.output;
}

TEST_F(Cli, HelpListsTheStatusesAndTheKeys) {
    const Result r = simulate({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"Usage: vandro-sim", "Exit status", "69", "Keys in the window",
                             "Input scripts", "--screenshot", "--report"})
        EXPECT_NE(r.output.find(part), std::string::npos) << part;
}

TEST_F(Cli, CapturesAndReportOfAHeadlessRun) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    std::ofstream(dir_ / "keys.txt") << "100ms A\n300ms START\n500ms START QUIT\n";
    const Result r = simulate(
        {"--headless", "--input", file("keys.txt"), "--screenshot", "10ms:" + file("black.png"),
         "--screenshot", "20ms:" + file("one.png"), "--screenshot", "40ms:" + file("two.png"),
         "--frame-log", file("frames.txt"), "--report", file("report.json"), module});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("keys 15 80000000 80000000 00000000 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("keys 55 00000080 00000000 00000000 1"), std::string::npos) << r.output;

    for (const char* png : {"black.png", "one.png", "two.png"})
        EXPECT_GT(fs::file_size(dir_ / png), 0u) << png;
    EXPECT_NE(sim_support::readFile(dir_ / "one.png"), sim_support::readFile(dir_ / "two.png"));
    EXPECT_NE(sim_support::readFile(dir_ / "black.png"), sim_support::readFile(dir_ / "one.png"));

    std::istringstream log(sim_support::readFile(dir_ / "frames.txt"));
    std::string line;
    int frames = 0;
    while (std::getline(log, line))
        frames += !line.empty() && line[0] != '#';
    EXPECT_EQ(frames, 3);

    const std::string report = sim_support::readFile(dir_ / "report.json");
    for (const char* part : {"\"result\": 0", "\"frames_flushed\": 3", "\"tasks_alive\": 0",
                             "\"heap_blocks_held\": 0", "\"instructions_per_second\""})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
}

TEST_F(Cli, TheSameRunGivesTheSameFrames) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    ASSERT_EQ(simulate({"--headless", "--frame-log", file("a.txt"), module}).status, 0);
    ASSERT_EQ(simulate({"--headless", "--frame-log", file("b.txt"), module}).status, 0);
    EXPECT_EQ(sim_support::readFile(dir_ / "a.txt"), sim_support::readFile(dir_ / "b.txt"));
}

TEST_F(Cli, SoundGoesToTheWavFile) {
    PROGRAM_OR_SKIP(module, "sound", "sound.app");
    const Result r =
        simulate({"--headless", "--wav", file("out.wav"), "--report", file("report.json"), module});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string wav = sim_support::readFile(dir_ / "out.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    const size_t frames = (wav.size() - 44) / 4; // 16-bit stereo
    EXPECT_GE(frames, 6399u);
    EXPECT_LE(frames, 6400u);
    const std::string report = sim_support::readFile(dir_ / "report.json");
    EXPECT_NE(report.find("\"audio_buffers_played\": 5"), std::string::npos) << report;
    EXPECT_NE(report.find("\"audio_underruns\": 1"), std::string::npos) << report;
}

TEST_F(Cli, ABadInputScriptIsAUsageError) {
    PROGRAM_OR_SKIP(module, "display", "display.app");
    std::ofstream(dir_ / "bad.txt") << "100ms NOSUCHBUTTON\n";
    const Result r = simulate({"--headless", "--input", file("bad.txt"), module});
    EXPECT_EQ(r.status, 64) << r.output;
}

TEST_F(Cli, TheTraceGoesToStandardErrorOrToItsFile) {
    PROGRAM_OR_SKIP(module, "basics", "basics.app");
    const std::string trace = file("trace.txt");
    struct Case {
        Args options;
        bool inOutput; // the trace's lines on standard error
        bool inFile;
    } cases[] = {
        {{"--trace"}, true, false},
        {{"--trace", trace}, false, true},
        {{"--trace=" + trace}, false, true},
        {{"--trace", trace, "--trace-filter", "OSTimeGet"}, false, true},
    };
    for (const Case& c : cases) {
        fs::remove(trace);
        Args args = c.options;
        args.insert(args.begin(), "--headless");
        args.push_back(module);
        const Result r = simulate(args);
        EXPECT_EQ(r.status, 42) << r.output;
        EXPECT_EQ(r.output.find("] task 10: ") != std::string::npos, c.inOutput) << r.output;
        const std::string written = sim_support::readFile(trace);
        EXPECT_EQ(written.find("] task 10: ") != std::string::npos, c.inFile) << written;
    }
}

TEST_F(Cli, WithoutADebugTwinFaultsNameFunctionsFromTheSymbolTable) {
    // Copied alone: no NAME.app.debug beside it.
    struct Case {
        const char* name;
        int status;
        const char* says;
        const char* in; // AppMain calls OSTaskQuery as a tail call: its frame is gone
    } cases[] = {
        {"null.app", 68, "reading address 0x00000020 (a null pointer)", "in AppMain"},
        {"unknown.app", 67, "call of OSTaskQuery, a firmware service vandro-sim does not provide",
         "in OSTaskQuery"},
        {"badfree.app", 68, "free of a block the firmware heap does not hold at 0x10900004",
         "in AppMain"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PROGRAM_OR_SKIP(module, "misbehave", c.name);
        const Result r = simulate({"--headless", module});
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.in), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("the task at priority 10 (entry AppMain)"), std::string::npos)
            << r.output;
    }
}

TEST_F(Cli, DebugOptionsRefuseBadValues) {
    PROGRAM_OR_SKIP(module, "basics", "basics.app");
    for (const char* options : {"--watchdog 0", "--watchdog soon", "--gdb 0", "--gdb 70000",
                                "--profile-period 1"}) {
        Args args = words(options);
        args.insert(args.begin(), "--headless");
        args.push_back(module);
        const Result r = simulate(args);
        EXPECT_EQ(r.status, 64) << options << "\n" << r.output;
    }
}
