// Runs memory_check in the simulator, headless, and reads the verdict of each
// group of memory function checks from its serial line.
#include <gtest/gtest.h>

#include <sim_support/process.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct CheckRun {
    int status = -1;
    std::string output;
    std::vector<std::string> lines; // the module's reports, without "memory: "
};

CheckRun memoryCheck() {
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "120s", MODULE}).mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    CheckRun run;
    run.status = outcome.status;
    run.output = outcome.out;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("memory: ", 0) == 0)
            run.lines.push_back(line.substr(8));
    return run;
}

// The groups of checks, as the module names them.
const char* const kGroups[] = {"memcpy",       "__aeabi_memcpy",      "memmove apart",
                               "__aeabi_memmove", "memmove overlapping", "memset",
                               "SDL_memset4"};

TEST(MemoryFunctionTest, EveryGroupMatchesAByteLoop) {
    const CheckRun run = memoryCheck();
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* group : kGroups) {
        const std::string prefix = std::string(group) + " ";
        std::string verdict = "no report";
        for (const std::string& line : run.lines)
            if (line.rfind(prefix, 0) == 0)
                verdict = line.substr(prefix.size());
        EXPECT_EQ(verdict, "ok") << group << "\n" << run.output;
    }
}

} // namespace
