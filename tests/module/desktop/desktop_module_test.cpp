// Runs the desktop modules in the simulator, headless: desktop_check's tables
// group by group, the messages its standard error wrote on the debug
// console, and the modules that end through err, errx and error.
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
    std::vector<std::string> all;   // every line of the output
    std::vector<std::string> lines; // the module's reports, without "desktop: "
    std::string argv0;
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
    for (std::string line; std::getline(lines, line);) {
        run.all.push_back(line);
        if (line.rfind("desktop: argv0 ", 0) == 0)
            run.argv0 = line.substr(15);
        else if (line.rfind("desktop: ", 0) == 0)
            run.lines.push_back(line.substr(9));
    }
    return run;
}

const SimRun& checkRun() {
    static const SimRun run = runModule("desktop_check");
    return run;
}

// "{S}" is the program's short name, "{F}" its argv[0].
std::string expand(std::string text, const SimRun& run) {
    const std::string shortName = run.argv0.substr(run.argv0.find_last_of("\\/") + 1);
    for (size_t at; (at = text.find("{S}")) != std::string::npos;)
        text.replace(at, 3, shortName);
    for (size_t at; (at = text.find("{F}")) != std::string::npos;)
        text.replace(at, 3, run.argv0);
    return text;
}

long countOf(const SimRun& run, const std::string& line) {
    return std::count(run.all.begin(), run.all.end(), line);
}

class DesktopGroup : public testing::TestWithParam<const char*> {};

// Every case of the group reported ok, and none failed.
TEST_P(DesktopGroup, EveryCasePasses) {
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

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopGroup,
                         testing::Values("options", "messages", "habits", "absent", "refused",
                                         "provided"),
                         [](const auto& info) { return std::string(info.param); });

TEST(DesktopCheck, EndsCleanLeavingNothingBehind) {
    const SimRun& run = checkRun();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "cleaned yes"), run.lines.end())
        << run.output;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
}

// Without the console's stdio getopt links and scans alike, and says nothing.
TEST(DesktopSilent, OptionsWithoutTheConsolesStdio) {
    const SimRun run = runModule("desktop_silent");
    EXPECT_EQ(run.status, 0) << run.output;
    bool ran = false;
    for (const std::string& line : run.lines) {
        if (line.rfind("options ", 0) != 0)
            continue;
        ran = true;
        EXPECT_EQ(line.substr(line.size() - 3), " ok") << line << "\n" << run.output;
    }
    EXPECT_TRUE(ran) << run.output;
    for (const std::string& line : run.all)
        EXPECT_NE(line.rfind("prog: ", 0), 0u) << line;
}

struct Message {
    const char* line;
    long times; // how many times the line appears
};

void PrintTo(const Message& m, std::ostream* os) {
    *os << m.line;
}

const Message messages[] = {
    // getopt's, with argv[0] as the program's name.
    {"prog: invalid option -- 'q'", 1},
    {"prog: invalid option -- ':'", 1},
    {"prog: invalid option -- 'v'", 1},
    {"prog: option requires an argument -- 'o'", 1},
    {"prog: option '--f' is ambiguous; possibilities: '--fast' '--format'", 1},
    {"prog: option '--verbose' doesn't allow an argument", 1},
    {"prog: option '--output' requires an argument", 1},
    {"prog: unrecognized option '--nope'", 1},
    // opterr 0, and ':' leading the option string: nothing said.
    {"prog: invalid option -- 'z'", 0},
    // err and warn: the short name; with errno's text for warn.
    {"{S}: warnx 42", 1},
    {"{S}: warn 7: No such file or directory", 1},
    {"{S}: Permission denied", 1},
    {"{S}: errno kept", 1},
    // error and error_at_line: argv[0]; one line for the same place twice
    // with error_one_per_line.
    {"{F}: error 5: No such file or directory", 1},
    {"{F}:level.c:12: bad tile", 1},
    {"{F}:level.c:20: once", 1},
    {"{F}:level.c:21: twice", 1},
    {"custom> styled", 1},
    {"caught: Segmentation fault", 1},
    {"Interrupt", 1},
    {"info: Bus error", 1},
    {"resolve: Unknown host", 1},
    // syslog writes to the debug console; what the mask filters never comes.
    {"more[1]: syslog 3: No such file or directory", 1},
    {"more[1]: syslog masked", 0},
};

class DesktopMessage : public testing::TestWithParam<Message> {};

TEST_P(DesktopMessage, IsWrittenToStandardError) {
    const SimRun& run = checkRun();
    ASSERT_FALSE(run.argv0.empty()) << run.output;
    const std::string line = expand(GetParam().line, run);
    EXPECT_EQ(countOf(run, line), GetParam().times) << line << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopMessage, testing::ValuesIn(messages));

struct Ending {
    const char* module;
    int status;
    const char* line;
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.module;
}

const Ending endings[] = {
    {"desktop_err", 3, "{S}: cannot open save.dat: Permission denied"},
    {"desktop_errx", 4, "{S}: bad level 9"},
    {"desktop_error", 5, "{F}: write failed: No space left on device"},
};

class DesktopEnding : public testing::TestWithParam<Ending> {};

// The message, then exit: the exit handlers run and nothing is left behind.
TEST_P(DesktopEnding, SaysWhyAndExits) {
    const Ending& e = GetParam();
    const SimRun run = runModule(e.module);
    EXPECT_EQ(run.status, e.status) << run.output;
    EXPECT_EQ(countOf(run, expand(e.line, run)), 1) << run.output;
    EXPECT_EQ(run.lines, std::vector<std::string>{"atexit"}) << run.output;
    EXPECT_EQ(run.report.text("exit_reason"), "returned") << run.reportText;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopEnding, testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.module); });

} // namespace
