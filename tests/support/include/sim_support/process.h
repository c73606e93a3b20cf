// Runs a program as a child process, without a shell, and keeps what it
// printed and how it ended.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sim_support {

struct Outcome {
    int status = -1;       // the exit status; -1 when the program did not exit by itself
    int signal = 0;        // the signal that ended it, when one did
    bool timedOut = false; // stopped at the time-out
    std::string out;       // standard output; with mergeErrors(), standard error too
    std::string err;
    double seconds = 0;    // real time from start to end
    double cpuSeconds = 0; // user and system time of the child
    std::string problem;   // why the program could not be started, when it could not

    bool started() const { return problem.empty(); }
};

class Process {
  public:
    explicit Process(std::filesystem::path program);

    Process& arg(std::string value);
    Process& args(const std::vector<std::string>& values);
    Process& workDir(std::filesystem::path dir);
    Process& env(const std::string& name, const std::string& value);
    // Standard error goes where standard output goes, interleaved as written.
    Process& mergeErrors();
    // After this many seconds the child is killed; zero waits for ever.
    Process& timeout(double seconds);
    // Sends `signal` to the child once, this many seconds after its start.
    Process& signalAfter(double seconds, int signal);

    Outcome run() const;

  private:
    std::filesystem::path program_;
    std::vector<std::string> args_;
    std::filesystem::path workDir_;
    std::map<std::string, std::string> env_;
    bool mergeErrors_ = false;
    double timeout_ = 0;
    double signalAt_ = -1;
    int signal_ = 0;
};

} // namespace sim_support
