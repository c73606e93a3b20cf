#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace simbench {

// One headless run of vandro-sim: what its report says, and what the host
// saw of the process.
struct RunFigures {
    int status = -1; // the process's exit status; -1 when it did not exit
    std::optional<int> result;
    std::string exitReason;
    double instructions = 0;
    double runSeconds = 0; // real time of the simulation, start-up excluded
    double virtualSeconds = 0;
    double frames = 0;
    double audioBuffers = 0;
    double underruns = 0;
    double processSeconds = 0; // real time of the whole process
    double cpuSeconds = 0;     // user and system time of the whole process
    std::string log;           // standard error: the guest's prints, the simulator's messages
    std::string problem;       // why the run does not count, when it does not

    bool ok() const { return problem.empty(); }
    double mips() const { return runSeconds > 0 ? instructions / runSeconds / 1e6 : 0; }
    double realTimeFactor() const { return runSeconds > 0 ? virtualSeconds / runSeconds : 0; }
    // The first number after `word` in the log, e.g. "traffic 123" for "traffic".
    std::optional<double> logged(const std::string& word) const;
};

class Simulator {
  public:
    Simulator(std::filesystem::path executable, std::filesystem::path workDir);

    // Runs `module` headless with a report and the given further options.
    RunFigures run(const std::filesystem::path& module,
                   const std::vector<std::string>& options = {}) const;

  private:
    std::filesystem::path executable_;
    std::filesystem::path workDir_;
};

// The benchmark programs, copied into the work folder under the names that
// size their work ("bench_compute-5000.app").
class ProgramShelf {
  public:
    ProgramShelf(std::filesystem::path programsDir, std::filesystem::path workDir);

    bool has(const std::string& program) const;
    // Throws std::filesystem::filesystem_error.
    std::filesystem::path place(const std::string& program, const std::string& asName) const;

  private:
    std::filesystem::path programsDir_;
    std::filesystem::path workDir_;
};

} // namespace simbench
