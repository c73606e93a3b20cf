/*
 * Measures how fast the simulator runs the game module by starting the simulator as separate
 * processes and turning their reports and CPU times into spreads of median, lowest and highest.
 * measure repeats rounds. Each round takes a short, a long and a whole run through run(), and
 * derives steady-state figures from the long run minus the short one. It then runs batches of one
 * and of kBatchRuns, the optional memory-bound ceiling guest, and short runs with each option.
 * Each figure collects in its own vector and is reduced by Spread::of only after the rounds end. A
 * thrown failure stops the rounds and records its message in problem, while the spreads still
 * cover the values gathered before it.
 */
#include "game_speed.h"

#include <algorithm>
#include <stdexcept>

namespace game_bench {

using game_e2e::SimBatch;
using game_e2e::SimResult;
using game_e2e::SimRun;

namespace {

// kLong minus kShort leaves a steady-state window of 60 virtual seconds, the same length as
// kWhole.
constexpr double kShort = 10, kLong = 70, kWhole = 60; // virtual seconds
constexpr int kBatchRuns = 5;
constexpr double kBatchRunSeconds = 2;

// A key missing from the report reads as 0, so the differences built from it fail the > 0 checks
// below and are left out.
double virtualSeconds(const SimResult& r) {
    // The report counts microseconds, so 60000000 becomes 60 s.
    return r.report.number("virtual_time_us").value_or(0) / 1e6;
}

double instructions(const SimResult& r) {
    return r.report.number("instructions").value_or(0);
}

double hostCycles(const SimResult& r) {
    return r.report.number("host_cycles").value_or(0);
}

double translatedCycles(const SimResult& r) {
    return r.report.number("host_cycles_translated").value_or(0);
}

} // namespace

// Takes the values by value, so sorting leaves the caller's vector alone; an empty input gives an
// all-zero Spread.
Spread Spread::of(std::vector<double> values) {
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.low = values.front();
    s.high = values.back();
    const size_t n = values.size();
    // An odd count takes the middle value; an even count averages the two middle ones, so {1, 2,
    // 3, 4} gives (2 + 3) / 2 = 2.5.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

GameSpeed::GameSpeed(std::filesystem::path simulator, std::filesystem::path module,
                     std::filesystem::path workDir, game_e2e::InputPlan plan,
                     std::filesystem::path ceiling)
    : simulator_(std::move(simulator)), module_(std::move(module)), workDir_(std::move(workDir)),
      plan_(std::move(plan)), ceiling_(std::move(ceiling)) {}

// Every call runs in the same workDir_ / "speed" folder, so successive runs reuse it.
SimResult GameSpeed::run(double until, const std::vector<std::string>& options) const {
    SimRun sim(simulator_, workDir_ / "speed");
    sim.input(plan_).until(until);
    for (const std::string& option : options)
        sim.option(option);
    SimResult r = sim.run(module_);
    // Rejecting a non-positive cpuSeconds here lets every caller divide by it without a check.
    if (r.report.empty() || r.cpuSeconds <= 0)
        throw std::runtime_error("a run of " + std::to_string(until) + " s left no report:\n" +
                                 r.log);
    return r;
}

SpeedFigures GameSpeed::measure(int repeat) const {
    SpeedFigures f;
    std::vector<double> whole, steady, overhead, imprecise, pageTable, frameLog;
    std::vector<double> gameRate, ceilingRate, share, translated;
    try {
        for (int round = 0; round < repeat; ++round) {
            const SimResult shortRun = run(kShort);
            const SimResult longRun = run(kLong);
            const SimResult wholeRun = run(kWhole);
            // Overwritten each round, so these two keep the last round's whole run.
            f.virtualSeconds = virtualSeconds(wholeRun);
            f.instructions = instructions(wholeRun);
            whole.push_back(f.virtualSeconds / wholeRun.cpuSeconds);
            // Subtracting the short run takes start-up and exit out: a long run of 7.0 CPU s and a
            // short one of 1.2 s leave 5.8 s for 60 virtual s, a factor of about 10.3.
            const double steadyCpu = longRun.cpuSeconds - shortRun.cpuSeconds;
            const double steadyVirtual = virtualSeconds(longRun) - virtualSeconds(shortRun);
            if (steadyCpu > 0)
                steady.push_back(steadyVirtual / steadyCpu);
            const double steadyHost = hostCycles(longRun) - hostCycles(shortRun);
            if (steadyHost > 0)
                translated.push_back(
                    (translatedCycles(longRun) - translatedCycles(shortRun)) / steadyHost);

            // A batch of one run and one of several alike: what a further run
            // costs beyond its guest work (its instructions at the steady
            // state's cost of one).
            const double steadyInstructions = instructions(longRun) - instructions(shortRun);
            // batch() sets this from its last result, so after the line that runs both batches it
            // holds the kBatchRuns batch's last run.
            double batchInstructions = 0;
            auto batch = [&](int runs) {
                // Each batch size gets its own folder, and each run gets a numbered subfolder
                // under it.
                SimBatch b(simulator_, workDir_ / ("batch" + std::to_string(runs)));
                for (int i = 0; i < runs; ++i) {
                    SimRun sim(simulator_, workDir_ / ("batch" + std::to_string(runs)) /
                                               std::to_string(i));
                    b.add(sim.input(plan_).until(kBatchRunSeconds), module_);
                }
                const std::vector<SimResult> results = b.run();
                for (const SimResult& r : results)
                    if (r.status < 0 || r.report.empty())
                        throw std::runtime_error("a batch run failed:\n" + r.log);
                batchInstructions = instructions(results.back());
                // Returns the first result's CPU seconds, which is the figure compared between the
                // two batch sizes.
                return results.front().cpuSeconds;
            };
            // The game's instructions per CPU s in steady state, against the
            // engine's ceiling on the memory-bound guest, in the same round.
            if (!ceiling_.empty() && std::filesystem::exists(ceiling_) && steadyCpu > 0 &&
                steadyInstructions > 0) {
                // The guest takes its number of rounds from its file name: a
                // long run minus a one-round run leaves out the process's
                // start-up and exit, as the game's steady state does.
                auto memoryRun = [&](int rounds) {
                    const std::filesystem::path dir = workDir_ / "ceiling";
                    std::filesystem::create_directories(dir);
                    const std::filesystem::path named =
                        dir / ("bench_memory-" + std::to_string(rounds) + ".app");
                    // overwrite_existing lets later rounds reuse the same copies.
                    std::filesystem::copy_file(
                        ceiling_, named, std::filesystem::copy_options::overwrite_existing);
                    SimRun sim(simulator_, dir / std::to_string(rounds));
                    const SimResult r = sim.run(named);
                    if (r.report.empty() || r.cpuSeconds <= 0)
                        throw std::runtime_error("the memory-bound guest left no report:\n" +
                                                 r.log);
                    return r;
                };
                // The 3000-round run minus the 1-round run leaves the guest's start-up and exit
                // out of both its instructions and its CPU time.
                const SimResult oneRound = memoryRun(1), manyRounds = memoryRun(3000);
                const double engineCpu = manyRounds.cpuSeconds - oneRound.cpuSeconds;
                if (engineCpu <= 0)
                    throw std::runtime_error("the memory-bound guest took no time");
                const double game = steadyInstructions / steadyCpu;
                const double engine =
                    (instructions(manyRounds) - instructions(oneRound)) / engineCpu;
                gameRate.push_back(game);
                ceilingRate.push_back(engine);
                share.push_back(game / engine);
            }

            // The two initializers run in order, so batch(kBatchRuns) runs last and fills
            // batchInstructions.
            const double one = batch(1), several = batch(kBatchRuns);
            if (steadyCpu > 0 && steadyInstructions > 0) {
                // Prices the batch run's instructions at the steady state's rate: 2e8 instructions
                // at 6e9 per 5.8 CPU s cost about 0.19 s.
                const double guestWork = batchInstructions * steadyCpu / steadyInstructions;
                // The mean CPU that each run beyond the first adds, less its guest work: 3.0 s and
                // 1.0 s with 5 runs give 0.5 s before subtracting.
                overhead.push_back((several - one) / (kBatchRuns - 1) - guestWork);
            }

            // A fresh short run, taken in the same round, is the base for the three option ratios.
            const double base = run(kShort).cpuSeconds;
            imprecise.push_back(run(kShort, {"--imprecise-faults"}).cpuSeconds / base);
            pageTable.push_back(run(kShort, {"--page-table-only"}).cpuSeconds / base);
            frameLog.push_back(
                run(kShort, {"--frame-log", (workDir_ / "frames.log").string()}).cpuSeconds / base);
        }
    } catch (const std::exception& e) {
        // Any failing run ends every remaining round; the spreads below still use whatever was
        // pushed before it.
        f.problem = e.what();
    }
    f.wholeProcessFactor = Spread::of(whole);
    f.steadyFactor = Spread::of(steady);
    f.batchOverhead = Spread::of(overhead);
    f.imprecisePerPrecise = Spread::of(imprecise);
    f.pageTablePerDirect = Spread::of(pageTable);
    f.frameLogPerNone = Spread::of(frameLog);
    f.gameInstructionsPerCpuSecond = Spread::of(gameRate);
    f.ceilingInstructionsPerCpuSecond = Spread::of(ceilingRate);
    f.gameShareOfCeiling = Spread::of(share);
    f.translatedShare = Spread::of(translated);
    return f;
}

} // namespace game_bench
