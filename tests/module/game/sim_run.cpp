#include "sim_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace game_e2e {

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single quotes for the shell; the paths are our own build folders.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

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
    return option("--until " + microsText(seconds));
}

SimRun& SimRun::screenshot(double seconds, const std::string& name) {
    return option("--screenshot " + quoted(microsText(seconds) + ":" + (workDir_ / name).string()));
}

SimRun& SimRun::wav(const std::string& name) {
    return option("--wav " + quoted((workDir_ / name).string()));
}

SimRun& SimRun::frameLog(const std::string& name) {
    return option("--frame-log " + quoted((workDir_ / name).string()));
}

SimRun& SimRun::option(const std::string& text) {
    args_.push_back(text);
    return *this;
}

SimResult SimRun::run(const fs::path& module) const {
    // The captures go into the folder the options name; the module folder is
    // elsewhere, so emptying this one leaves the module alone.
    fs::create_directories(workDir_);
    for (const fs::directory_entry& entry : fs::directory_iterator(workDir_))
        fs::remove_all(entry.path());
    std::string command = quoted(simulator_.string()) + " --headless";
    if (!script_.empty()) {
        const fs::path script = workDir_ / "input.script";
        std::ofstream(script) << script_;
        command += " --input " + quoted(script.string());
    }
    const fs::path report = workDir_ / "report.json";
    const fs::path log = workDir_ / "sim.log";
    command += " --report " + quoted(report.string());
    for (const std::string& arg : args_)
        command += " " + arg;
    command += " " + quoted(module.string()) + " >" + quoted(log.string()) + " 2>&1";

    SimResult result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.report = RunReport::load(report);
    result.log = readAll(log);
    result.dir = workDir_;
    return result;
}

} // namespace game_e2e
