// The game module's speed in vandro-sim, from the host CPU time (user +
// system) of the simulator's process: real-time factor of the whole process
// and in steady state, the cost of each further run of a batch beyond its
// guest work, and what the simulator's options for precise faults and direct
// memory access cost.
#pragma once

#include "sim_run.h"

#include <filesystem>
#include <string>
#include <vector>

namespace game_bench {

// Median, lowest and highest of repeated measurements.
struct Spread {
    double median = 0, low = 0, high = 0;
    static Spread of(std::vector<double> values);
};

struct SpeedFigures {
    double virtualSeconds = 0;       // of the whole-process run
    double instructions = 0;         // of the whole-process run
    Spread wholeProcessFactor;       // virtual s / CPU s of the whole process
    Spread steadyFactor;             // (virtual s, CPU s) of the long run minus the short one
    Spread batchOverhead;            // CPU s of each further batch run beyond its guest work
    Spread imprecisePerPrecise;      // CPU s ratio, whole process
    Spread pageTablePerDirect;       // CPU s ratio, whole process
    Spread frameLogPerNone;          // CPU s ratio, whole process
    // The engine's ceiling on this host, measured in the same rounds: guest
    // instructions per CPU s of the game in steady state, and of the
    // memory-bound synthetic guest (fill and copy a frame) beyond its
    // process's start-up.
    Spread gameInstructionsPerCpuSecond;
    Spread ceilingInstructionsPerCpuSecond;
    Spread gameShareOfCeiling; // the first over the second, round by round
    // The share of the game's steady-state host time (the long run minus the
    // short one, the simulator's own split of it) spent in translated guest
    // code; the rest is services, devices, task switches and the run loop.
    Spread translatedShare;
    std::string problem;             // a run that failed, when one did

    double instructionsPerVirtualSecond() const {
        return virtualSeconds > 0 ? instructions / virtualSeconds : 0;
    }
};

class GameSpeed {
  public:
    // `ceiling`: the memory-bound guest program (may be missing: no ceiling).
    GameSpeed(std::filesystem::path simulator, std::filesystem::path module,
              std::filesystem::path workDir, game_e2e::InputPlan plan,
              std::filesystem::path ceiling = {});
    // Each figure from `repeat` rounds, its runs taken in turn within a round.
    SpeedFigures measure(int repeat) const;

  private:
    game_e2e::SimResult run(double until, const std::vector<std::string>& options = {}) const;

    std::filesystem::path simulator_;
    std::filesystem::path module_;
    std::filesystem::path workDir_;
    game_e2e::InputPlan plan_;
    std::filesystem::path ceiling_;
};

} // namespace game_bench
