// Runs time_check in the simulator, headless: with the default settings
// (the fixed start date, the random stream of seed 0) and with a start date
// seconds before 2^31 seconds, a kernel tick count about to wrap and another
// seed, so that the date, the ticks and every clock built on them cross
// their 32-bit limits while the cases run.
#include <gtest/gtest.h>

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SimRun {
    int status = -1;
    std::string output;
    std::vector<std::string> lines;              // the module's reports, without "time: "
    std::map<std::string, std::string> values;   // "value NAME TEXT" lines
    sim_support::Report report;
    std::string reportText;
};

SimRun runModule(const std::string& name, const std::vector<std::string>& options) {
    const std::string report = std::string(WORK_DIR) + "/" + name + ".json";
    std::vector<std::string> args = {"--headless", "--mute", "--until", "1200s",
                                     "--report", report};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(MODULE);
    const sim_support::Outcome outcome = sim_support::Process(SIMULATOR).args(args).mergeErrors().run();
    SimRun run;
    run.status = outcome.status;
    run.output = outcome.out;
    run.reportText = sim_support::readFile(report);
    run.report = sim_support::Report::load(report);
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("time: ", 0) != 0)
            continue;
        line = line.substr(6);
        if (line.rfind("value ", 0) == 0) {
            const size_t space = line.find(' ', 6);
            run.values[line.substr(6, space - 6)] = line.substr(space + 1);
        } else {
            run.lines.push_back(line);
        }
    }
    return run;
}

struct Setting {
    const char* name;
    std::vector<std::string> options;
    const char* start;   // the date at start-up, as the module reads it
    const char* entropy; // the random stream's first 8 bytes
};

void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.name;
}

const Setting settings[] = {
    // The fixed date and seed 0 (SplitMix64's first output, low byte first).
    {"defaults", {}, "1704067200 2024-01-01T00:00:00", "afcd1d7b39a820e2"},
    // 2^31 seconds fall 8 s in; the tick count wraps 2.96 s in.
    {"past_32_bits",
     {"--date", "2038-01-19T03:14:00", "--tick-start", "4294967000", "--random-seed", "5"},
     "2147483640 2038-01-19T03:14:00", "5ac389a30c3b0363"},
};

const SimRun& runOf(const Setting& s) {
    static std::map<std::string, SimRun> runs;
    auto found = runs.find(s.name);
    if (found == runs.end())
        found = runs.emplace(s.name, runModule(std::string("time_check_") + s.name, s.options)).first;
    return found->second;
}

class TimeCheck : public testing::TestWithParam<Setting> {};

TEST_P(TimeCheck, EveryGroupPasses) {
    const SimRun& run = runOf(GetParam());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.report.text("exit_reason"), "returned") << run.reportText;
    for (const char* group : {"clocks", "sleep", "calendar", "random", "cxx"}) {
        int passed = 0;
        for (const std::string& line : run.lines) {
            if (line.rfind(std::string(group) + " ", 0) != 0)
                continue;
            EXPECT_EQ(line.substr(line.size() - 3), " ok") << line << "\n" << run.output;
            passed += line.substr(line.size() - 3) == " ok" ? 1 : 0;
        }
        EXPECT_GT(passed, 0) << "no case of " << group << " ran:\n" << run.output;
    }
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
}

TEST_P(TimeCheck, TheDateAndTheEntropyAreTheSettings) {
    const SimRun& run = runOf(GetParam());
    EXPECT_EQ(run.values.count("start") ? run.values.at("start") : "", GetParam().start)
        << run.output;
    EXPECT_EQ(run.values.count("entropy") ? run.values.at("entropy") : "", GetParam().entropy)
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Time, TimeCheck, testing::ValuesIn(settings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
