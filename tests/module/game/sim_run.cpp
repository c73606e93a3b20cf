#include "sim_run.h"

#include <sim_support/process.h>

#include <fstream>
#include <stdexcept>

namespace game_e2e {

namespace {

std::string microsText(double seconds) {
    return std::to_string(static_cast<long>(seconds * 1e6 + 0.5)) + "us";
}

void emptyFolder(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

} // namespace

ModuleFolder::ModuleFolder(const fs::path& source, const fs::path& dir,
                           const std::vector<std::string>& without)
    : dir_(dir) {
    emptyFolder(dir_);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        bool left = false;
        for (const std::string& w : without)
            left = left || w == name;
        if (entry.is_regular_file() && !left)
            fs::copy_file(entry.path(), dir_ / name);
    }
    if (!fs::exists(module()))
        throw std::runtime_error("no module in " + source.string());
}

InputPlan& InputPlan::hold(double seconds, const std::string& buttons) {
    const long micros = static_cast<long>(seconds * 1e6 + 0.5);
    if (micros <= lastMicros_)
        throw std::logic_error("input plan: times must increase");
    lastMicros_ = micros;
    lines_.push_back(std::to_string(micros) + "us " + buttons);
    return *this;
}

InputPlan& InputPlan::press(double seconds, const std::string& buttons, double forSeconds) {
    return hold(seconds, buttons).releaseAll(seconds + forSeconds);
}

std::string InputPlan::text() const {
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\n";
    return text;
}

SimRun::SimRun(fs::path simulator, fs::path workDir)
    : simulator_(std::move(simulator)), workDir_(std::move(workDir)) {}

SimRun& SimRun::input(const InputPlan& plan) {
    script_ = plan.text();
    return *this;
}

SimRun& SimRun::until(double seconds) {
    return option("--until", microsText(seconds));
}

SimRun& SimRun::screenshot(double seconds, const std::string& name) {
    return option("--screenshot", microsText(seconds) + ":" + (workDir_ / name).string());
}

SimRun& SimRun::wav(const std::string& name) {
    return option("--wav", (workDir_ / name).string());
}

SimRun& SimRun::frameLog(const std::string& name) {
    return option("--frame-log", (workDir_ / name).string());
}

SimRun& SimRun::option(const std::string& text) {
    args_.push_back(text);
    return *this;
}

SimRun& SimRun::hostTimeout(double seconds) {
    hostTimeout_ = seconds;
    return *this;
}

SimRun& SimRun::option(const std::string& name, const std::string& value) {
    return option(name).option(value);
}

SimResult SimRun::run(const fs::path& module) const {
    // The captures go into the folder the options name; the module folder is
    // elsewhere, so emptying this one leaves the module alone.
    fs::create_directories(workDir_);
    for (const fs::directory_entry& entry : fs::directory_iterator(workDir_))
        fs::remove_all(entry.path());
    sim_support::Process sim(simulator_);
    sim.arg("--headless").mergeErrors();
    if (!script_.empty()) {
        const fs::path script = workDir_ / "input.script";
        std::ofstream(script) << script_;
        sim.args({"--input", script.string()});
    }
    const fs::path report = workDir_ / "report.json";
    sim.args({"--report", report.string()}).args(args_).arg(module.string());
    sim.timeout(hostTimeout_);
    const sim_support::Outcome outcome = sim.run();

    SimResult result;
    result.status = outcome.status;
    result.report = sim_support::Report::load(report);
    result.log = outcome.out;
    result.dir = workDir_;
    result.timedOut = outcome.timedOut;
    result.cpuSeconds = outcome.cpuSeconds;
    return result;
}

} // namespace game_e2e
