// Runs the game module headless in vandro-sim, on a private copy of its
// folder, and gathers what the run leaves: exit status, report, log and the
// files of its captures.
#pragma once

#include <sim_support/report.h>

#include <filesystem>
#include <string>
#include <vector>

namespace game_e2e {

namespace fs = std::filesystem;
class SimServer;

// The module and its assets copied into a folder of the test's own, so a
// test may leave an asset out without touching the build's module folder.
class ModuleFolder {
  public:
    // Empties `dir`, then copies every file of `source` except those named in
    // `without`; `moduleName` is the module's file among them.
    ModuleFolder(const fs::path& source, const fs::path& dir,
                 const std::vector<std::string>& without = {},
                 std::string moduleName = "tromble.app");

    const fs::path& dir() const { return dir_; }
    fs::path module() const { return dir_ / moduleName_; }

  private:
    fs::path dir_;
    std::string moduleName_;
};

// Buttons over virtual time, written as an input script: each change says
// which buttons are held from then on.
class InputPlan {
  public:
    // From `seconds` on, `buttons` (space-separated names) are held.
    InputPlan& hold(double seconds, const std::string& buttons);
    InputPlan& releaseAll(double seconds) { return hold(seconds, "-"); }
    // Holds `buttons` for `forSeconds`, then releases everything.
    InputPlan& press(double seconds, const std::string& buttons, double forSeconds = 0.1);

    std::string text() const;
    bool empty() const { return lines_.empty(); }

  private:
    std::vector<std::string> lines_;
    long lastMicros_ = -1;
};

struct SimResult {
    int status = -1; // vandro-sim's exit status
    sim_support::Report report;
    std::string log; // standard output and error of the simulator
    fs::path dir;    // where the captures were written
    bool timedOut = false;  // stopped by the host time-out (see SimRun::hostTimeout)
    double cpuSeconds = 0; // host user + system time of the process (of the batch, in one)

    fs::path file(const std::string& name) const { return dir / name; }
};

// One headless run. Captures are written into `workDir`, which is emptied.
class SimRun {
  public:
    SimRun(fs::path simulator, fs::path workDir);

    SimRun& input(const InputPlan& plan);
    SimRun& until(double seconds);
    SimRun& screenshot(double seconds, const std::string& name);
    SimRun& wav(const std::string& name = "sound.wav");
    SimRun& frameLog(const std::string& name = "frames.log");
    SimRun& option(const std::string& text); // one argument, passed on as is
    // Real seconds after which the simulator is stopped; zero waits for ever.
    SimRun& hostTimeout(double seconds);

    SimResult run(const fs::path& module) const;
    // The same run as one scenario of a simulator that runs many.
    SimResult runOn(SimServer& server, const fs::path& module) const;

  private:
    friend class SimBatch;
    // Empties the work folder, writes the input script: the run's options.
    std::vector<std::string> prepare(const fs::path& module) const;
    SimResult collect(int status, std::string log, double cpuSeconds, bool timedOut = false) const;
    SimRun& option(const std::string& name, const std::string& value);

    fs::path simulator_;
    fs::path workDir_;
    std::vector<std::string> args_;
    std::string script_;
    double hostTimeout_ = 0;
};

// Several runs in one vandro-sim process (its --batch), each on a fresh
// console as if it ran alone, all but the first sparing the translation of
// the module's code. The runs' simulator is the batch's.
class SimBatch {
  public:
    SimBatch(fs::path simulator, fs::path workDir);
    SimBatch& add(const SimRun& run, const fs::path& module);
    // The results in the order the runs were added.
    std::vector<SimResult> run() const;

  private:
    fs::path simulator_;
    fs::path workDir_;
    std::vector<std::pair<SimRun, fs::path>> runs_;
};

} // namespace game_e2e
