// Runs one of this folder's modules in vandro-sim, headless, and keeps what
// it printed with a given prefix, its status and its report.
#pragma once

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <sstream>
#include <string>
#include <vector>

struct ModuleRun {
    int status = -1;
    std::string output;
    std::vector<std::string> lines; // the module's reports, without the prefix
    sim_support::Report report;
    std::string reportText;
};

inline ModuleRun runPosixModule(const std::string& name, const std::string& prefix) {
    const std::string report = std::string(WORK_DIR) + "/" + name + ".json";
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "60s", "--report", report,
              std::string(MODULES) + "/" + name + ".app"})
        .mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    ModuleRun run;
    run.status = outcome.status;
    run.output = outcome.out;
    run.reportText = sim_support::readFile(report);
    run.report = sim_support::Report::load(report);
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            run.lines.push_back(line.substr(prefix.size()));
    return run;
}

// Every line of `group` ends in " ok", and there is at least one.
inline testing::AssertionResult everyCasePasses(const ModuleRun& run, const std::string& group) {
    int passed = 0;
    for (const std::string& line : run.lines) {
        if (line.rfind(group + " ", 0) != 0)
            continue;
        if (line.size() < 3 || line.substr(line.size() - 3) != " ok")
            return testing::AssertionFailure() << line << "\n" << run.output;
        ++passed;
    }
    if (passed == 0)
        return testing::AssertionFailure() << "no case of " << group << " ran:\n" << run.output;
    return testing::AssertionSuccess();
}
