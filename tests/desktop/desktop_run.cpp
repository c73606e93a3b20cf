#include "desktop_run.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tromble-desktop-XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        std::filesystem::remove_all(path_, ignored);
    }
}

DesktopRun::DesktopRun(std::filesystem::path executable, std::filesystem::path injector)
    : executable_(std::move(executable)) {
    environment_["SDL_VIDEODRIVER"] = "dummy";
    environment_["SDL_AUDIODRIVER"] = "dummy";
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

namespace {

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        if (extra.count(entry.substr(0, entry.find('='))) == 0) {
            entries.push_back(entry);
        }
    }
    for (const auto& [name, value] : extra) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

long readFrames(const std::filesystem::path& report) {
    std::ifstream in(report);
    std::string word;
    long frames = -1;
    in >> word >> frames;
    return word == "frames" ? frames : -1;
}

// Polls, so a game that never ends is killed at the limit instead of hanging.
bool waitFor(pid_t child, std::chrono::seconds limit, int* status) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, status, WNOHANG) == child) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, status, 0);
    return false;
}

} // namespace

RunResult DesktopRun::run(std::chrono::seconds limit) {
    TempFolder scratch;
    std::filesystem::path report = scratch.path() / "report";
    environment_["TROMBLE_TEST_REPORT"] = report.string();
    std::vector<std::string> entries = childEnvironment(environment_);
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = executable_.string();
    char* argv[] = {program.data(), nullptr};

    RunResult result;
    pid_t child = fork();
    if (child < 0) {
        return result;
    }
    if (child == 0) {
        if (chdir(folder_.c_str()) == 0) {
            execve(program.c_str(), argv, envp.data());
        }
        _exit(127);
    }
    int status = 0;
    if (waitFor(child, limit, &status) && WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    }
    result.frames = readFrames(report);
    return result;
}
