/*
 * Builds the simulator's command line for headless runs and gathers what each run leaves behind.
 * ModuleFolder stages a copy of the module's files. InputPlan turns button changes into script
 * lines stamped in whole microseconds. SimRun collects options in the order they are given, and
 * prepare empties its work folder, writes the script and assembles the arguments that run, runOn
 * and SimBatch all share; collect then reads the report and log from that folder. SimBatch writes
 * one line of quoted arguments per run to a batch file and matches each run, in order, to the exit
 * status the simulator prints.
 */
#include "sim_run.h"

#include "sim_server.h"

#include <sim_support/files.h>
#include <sim_support/process.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace game_e2e {

namespace {

// Rounds to the nearest microsecond, so 3.7 gives 3700000us.
std::string microsText(double seconds) {
    return std::to_string(static_cast<long>(seconds * 1e6 + 0.5)) + "us";
}

void emptyFolder(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

} // namespace

ModuleFolder::ModuleFolder(const fs::path& source, const fs::path& dir,
                           const std::vector<std::string>& without, std::string moduleName)
    : dir_(dir), moduleName_(std::move(moduleName)) {
    // Emptying first keeps files from an earlier copy out of this one.
    emptyFolder(dir_);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        bool left = false;
        for (const std::string& w : without)
            left = left || w == name;
        // Only plain files are copied; subfolders stay behind.
        if (entry.is_regular_file() && !left)
            fs::copy_file(entry.path(), dir_ / name);
    }
    // Checked after copying, so leaving the module itself out through `without` throws.
    if (!fs::exists(module()))
        throw std::runtime_error("no module in " + source.string());
}

InputPlan& InputPlan::hold(double seconds, const std::string& buttons) {
    // Rounded times must strictly increase. After press(1.0, "A") the release sits at 1100000us,
    // so a new press at 1.1 s throws.
    const long micros = static_cast<long>(seconds * 1e6 + 0.5);
    if (micros <= lastMicros_)
        throw std::logic_error("input plan: times must increase");
    lastMicros_ = micros;
    // Each change becomes one script line, such as "1000000us A"; releaseAll writes "-" as its
    // buttons.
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
    // Replaces any earlier plan rather than adding to it.
    script_ = plan.text();
    return *this;
}

SimRun& SimRun::until(double seconds) {
    return option("--until", microsText(seconds));
}

SimRun& SimRun::screenshot(double seconds, const std::string& name) {
    // Time and path travel as one value, joined by a colon.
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

std::vector<std::string> SimRun::prepare(const fs::path& module) const {
    // The captures go into the folder the options name; the module folder is
    // elsewhere, so emptying this one leaves the module alone.
    fs::create_directories(workDir_);
    // Only the folder's contents are removed, so files from an earlier run with this work folder
    // are gone before the new captures are written.
    for (const fs::directory_entry& entry : fs::directory_iterator(workDir_))
        fs::remove_all(entry.path());
    std::vector<std::string> args;
    // The input option is passed only when the plan has lines.
    if (!script_.empty()) {
        const fs::path script = workDir_ / "input.script";
        std::ofstream(script) << script_;
        args.insert(args.end(), {"--input", script.string()});
    }
    // Order: input script, report path, then the caller's options as added, and the module path
    // last.
    args.insert(args.end(), {"--report", (workDir_ / "report.json").string()});
    args.insert(args.end(), args_.begin(), args_.end());
    args.push_back(module.string());
    return args;
}

SimResult SimRun::collect(int status, std::string log, double cpuSeconds, bool timedOut) const {
    SimResult result;
    result.status = status;
    result.report = sim_support::Report::load(workDir_ / "report.json");
    result.log = std::move(log);
    result.dir = workDir_;
    result.cpuSeconds = cpuSeconds;
    result.timedOut = timedOut;
    return result;
}

SimResult SimRun::run(const fs::path& module) const {
    sim_support::Process sim(simulator_);
    // Standard error is merged into the output, so the log holds both.
    sim.arg("--headless").mergeErrors().args(prepare(module));
    sim.timeout(hostTimeout_);
    const sim_support::Outcome outcome = sim.run();
    return collect(outcome.status, outcome.out, outcome.cpuSeconds, outcome.timedOut);
}

SimResult SimRun::runOn(SimServer& server, const fs::path& module) const {
    std::vector<std::string> args = prepare(module);
    const fs::path log = workDir_ / "log.txt";
    args.insert(args.begin(), {"--log", log.string()});
    const int status = server.run(args);
    // Through the server the simulator writes its log to a file in the work folder. A run that
    // left no file gets an empty log, and CPU time stays 0 because it is not measured here.
    return collect(status, fs::exists(log) ? sim_support::readFile(log) : std::string(), 0);
}

SimBatch::SimBatch(fs::path simulator, fs::path workDir)
    : simulator_(std::move(simulator)), workDir_(std::move(workDir)) {}

SimBatch& SimBatch::add(const SimRun& run, const fs::path& module) {
    runs_.emplace_back(run, module);
    return *this;
}

std::vector<SimResult> SimBatch::run() const {
    fs::create_directories(workDir_);
    const fs::path file = workDir_ / "batch.txt";
    {
        std::ofstream out(file);
        for (const auto& [run, module] : runs_) {
            std::vector<std::string> args = run.prepare(module);
            // Each run logs to its own log.txt, which is read back for that run below.
            args.insert(args.begin(), {"--log", (run.workDir_ / "log.txt").string()});
            for (const std::string& arg : args)
                out << '"' << arg << "\" ";
            out << "\n";
        }
    }
    const sim_support::Outcome outcome = sim_support::Process(simulator_)
                                             .args({"--headless", "--batch", file.string()})
                                             .mergeErrors()
                                             .run();
    // "vandro-sim: FILE:LINE: exit status N", one line for each run in turn.
    std::vector<int> statuses;
    std::istringstream lines(outcome.out);
    // Only lines naming the batch file count, which skips other output. The status is the number
    // after the last "exit status ", a 12-character marker.
    const std::string mark = file.string() + ":";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(mark), status = line.rfind("exit status ");
        if (at != std::string::npos && status != std::string::npos)
            statuses.push_back(std::stoi(line.substr(status + 12)));
    }
    std::vector<SimResult> results;
    for (size_t i = 0; i < runs_.size(); ++i) {
        const SimRun& run = runs_[i].first;
        // Statuses are matched to runs by position. If the batch stops after two of three runs,
        // the third gets -1 and a log that ends with the simulator's whole output.
        const int status = i < statuses.size() ? statuses[i] : -1;
        std::string log = sim_support::readFile(run.workDir_ / "log.txt");
        if (i >= statuses.size())
            log += "\n(the batch ended before this run)\n" + outcome.out;
        // Every result carries the CPU time of the whole batch process.
        results.push_back(run.collect(status, std::move(log), outcome.cpuSeconds));
    }
    return results;
}

} // namespace game_e2e
