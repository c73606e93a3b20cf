// Runs files_check in the simulator, headless: each group of its cases
// (the C++ file streams, C streams and descriptors, locks, pipes between
// threads, the rest) reports every case ok, and the module ends holding no
// block of its heap: the descriptor table is the runtime's, not a leak.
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
    std::vector<std::string> lines; // the module's reports, without "files: "
    sim_support::Report report;
    std::string reportText;
};

const SimRun& checkRun() {
    static const SimRun run = [] {
        const std::string report = std::string(WORK_DIR) + "/files_check.json";
        sim_support::Process sim(SIMULATOR);
        sim.args({"--headless", "--mute", "--until", "120s", "--report", report, MODULE})
            .mergeErrors();
        const sim_support::Outcome outcome = sim.run();
        SimRun r;
        r.status = outcome.status;
        r.output = outcome.out;
        r.reportText = sim_support::readFile(report);
        r.report = sim_support::Report::load(report);
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("files: ", 0) == 0)
                r.lines.push_back(line.substr(7));
        return r;
    }();
    return run;
}

class FilesGroup : public testing::TestWithParam<const char*> {};

TEST_P(FilesGroup, EveryCasePasses) {
    const SimRun& run = checkRun();
    const std::string group = std::string(GetParam()) + " ";
    int passed = 0;
    for (const std::string& line : run.lines) {
        if (line.rfind(group, 0) != 0)
            continue;
        const bool ok = line.size() > 3 && line.substr(line.size() - 3) == " ok";
        EXPECT_TRUE(ok) << line;
        passed += ok ? 1 : 0;
    }
    EXPECT_GT(passed, 0) << "no case of " << GetParam() << " ran:\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Files, FilesGroup,
                         testing::Values("streams", "descriptors", "locks", "pipes", "rest"),
                         [](const auto& info) { return std::string(info.param); });

TEST(FilesCheck, EndsCleanHoldingNoBlock) {
    const SimRun& run = checkRun();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "done 0 failures"), run.lines.end())
        << run.output;
    EXPECT_EQ(run.report.integer("heap_blocks_held"), 0) << run.reportText;
    EXPECT_EQ(run.report.text("exit_reason"), "returned") << run.reportText;
}

} // namespace
