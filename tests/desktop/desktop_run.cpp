/*
 * Runs the desktop game as a headless child process and gathers what happened. The constructor
 * fixes the dummy SDL drivers and the preloaded injector. The chained setters add keys, shots, a
 * working folder, extra variables and a delayed signal, and run then gives each run a fresh
 * scratch folder for the injector's report. run returns the exit status, the merged output and the
 * report's frame count, SDL shutdown flag and title.
 */
#include "desktop_run.h"

#include <sim_support/process.h>

#include <stdlib.h>

#include <fstream>
#include <vector>

TempFolder::TempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::string pattern = (std::filesystem::temp_directory_path() / "tromble-desktop-XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // If creation fails, path_ stays empty and the destructor removes nothing.
    if (mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
}

DesktopRun::DesktopRun(std::filesystem::path executable, std::filesystem::path injector)
    : executable_(std::move(executable)) {
    environment_["SDL_VIDEODRIVER"] = "dummy";
    environment_["SDL_AUDIODRIVER"] = "dummy";
    // Any later env call with one of these names overrides the value set here.
    environment_["LD_PRELOAD"] = injector.string();
}

DesktopRun& DesktopRun::keys(const std::string& script) {
    environment_["TROMBLE_TEST_KEYS"] = script;
    return *this;
}

DesktopRun& DesktopRun::shots(const std::string& script) {
    environment_["TROMBLE_TEST_SHOTS"] = script;
    return *this;
}

DesktopRun& DesktopRun::workingFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    return *this;
}

DesktopRun& DesktopRun::env(const std::string& name, const std::string& value) {
    environment_[name] = value;
    return *this;
}

DesktopRun& DesktopRun::signalAfter(std::chrono::milliseconds delay, int signal) {
    signalDelay_ = delay;
    signal_ = signal;
    return *this;
}

namespace {

// The injector's report: "NAME VALUE" lines.
void readReport(const std::filesystem::path& report, RunResult& result) {
    std::ifstream in(report);
    std::string name;
    while (in >> name) {
        std::string value;
        std::getline(in, value);
        // getline keeps the blank that follows the name, so leading spaces are trimmed off the
        // value.
        value.erase(0, value.find_first_not_of(' '));
        if (name == "frames") {
            // stol throws on a value that is not a number.
            result.frames = std::stol(value);
        } else if (name == "sdl_quit") {
            result.sdlQuit = value == "1";
        } else if (name == "title") {
            result.title = value;
        }
    }
}

} // namespace

RunResult DesktopRun::run(std::chrono::seconds limit) {
    TempFolder scratch;
    std::filesystem::path report = scratch.path() / "report";
    // A fresh report path for every run, so a report from an earlier run is never read.
    environment_["TROMBLE_TEST_REPORT"] = report.string();
    sim_support::Process game(executable_);
    game.workDir(folder_).timeout(std::chrono::duration<double>(limit).count());
    for (const auto& [name, value] : environment_) {
        game.env(name, value);
    }
    // The default delay of -1 ms means no signal is sent.
    if (signalDelay_.count() >= 0) {
        game.signalAfter(std::chrono::duration<double>(signalDelay_).count(), signal_);
    }
    const sim_support::Outcome outcome = game.mergeErrors().run();

    RunResult result;
    // A negative status is treated as no normal exit, which leaves exited false and status -1.
    if (outcome.status >= 0) {
        result.exited = true;
        result.status = outcome.status;
    }
    result.output = outcome.out;
    // A missing report, such as from a game that never started, leaves frames at -1 and title
    // empty.
    readReport(report, result);
    return result;
}
