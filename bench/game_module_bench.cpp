// The game module in vandro-sim over a scripted minute of play with music:
// where the guest CPU's time goes (the game's task per frame, the sound
// engine's tasks per buffer), underruns, start-up and button latency in
// virtual time, the simulator's speed from its process's CPU time, and the
// module's size; then each figure that has a goal beside its goal.
//
//   bench_game_module [--repeat N]   speed figures: the median of N rounds (default 3)
#include "frame_log.h"
#include "game_speed.h"
#include "module_size.h"
#include "sim_run.h"

#include <sim_support/figures.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <iostream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

using sim_support::grouped;
using sim_support::fixed;

using namespace game_e2e;

constexpr double kClockHz = 400e6; // vandro-sim's default virtual CPU
constexpr double kFrameRate = 60;
constexpr double kAudioRate = 44100;
constexpr double kBufferFrames = 1024;
constexpr uint64_t kReferenceRaw = 910'120;
constexpr uint64_t kReferenceInMemory = 1'061'576;

// Goals: the simulator near the CPU engine's limit, and a small module.
constexpr double kGoalSteadyFactor = 150;       // at least
constexpr double kGoalWholeProcessFactor = 80;  // at least
constexpr double kGoalBatchOverhead = 0.05;     // CPU s, at most
constexpr double kGoalGuestInstructions = 20e6; // a virtual second, at most
constexpr uint64_t kGoalRaw = 600'000;          // at most
constexpr uint64_t kGoalInMemory = 740'000;     // at most

// Button presses made while the screen stands still, so the first frame that
// differs shows their effect: A on the splash, UP and DOWN while the ball
// waits at the centre (at steps through the panel's refresh period), START
// ending a pause, SELECT leaving a paused game for the splash.
struct Probe {
    double at;
    const char* buttons;
    const char* what;
};

// The opening: the game starts and the ball waits until about 3.5 s.
constexpr double kOpeningEnds = 3.5;
constexpr double kPause = 30.0, kUnpause = 31.0;
constexpr double kPauseAgain = 55.5, kLeave = 56.5, kQuit = 57.5;

std::vector<Probe> probes() {
    std::vector<Probe> list = {{0.5, "A", "A on the splash"}};
    for (int i = 0; i < 6; ++i)
        list.push_back({1.2 + i * 0.3 + i * 0.0029, i % 2 ? "DOWN" : "UP", "UP or DOWN"});
    list.push_back({kUnpause, "START", "START ending a pause"});
    list.push_back({kLeave, "SELECT", "SELECT in a paused game"});
    return list;
}

// A minute of play: a game started, paddles swept up and down by both
// players (so the ball is met now and then), a pause, volume steps, back to
// the splash and out.
InputPlan minuteOfPlay() {
    InputPlan plan;
    for (const Probe& probe : probes())
        if (probe.at < kOpeningEnds)
            plan.press(probe.at, probe.buttons, 0.1);
    double t = kOpeningEnds;
    for (int cycle = 0; t < kPause - 1; ++cycle) {
        if (cycle == 10)
            plan.press(t, "L", 0.1).press(t + 0.3, "R", 0.1), t += 0.6;
        const double a = 0.3 + 0.1 * (cycle % 4), b = 0.3 + 0.1 * ((cycle + 2) % 4);
        plan.press(t, "UP X", a);
        plan.press(t + a + 0.1, "DOWN B", b);
        t += a + b + 0.25;
    }
    plan.press(kPause, "START").press(kUnpause, "START");
    t = kUnpause + 0.5;
    for (int cycle = 0; t < kPauseAgain - 1.5; ++cycle) {
        const double a = 0.3 + 0.1 * (cycle % 3), b = 0.3 + 0.1 * ((cycle + 1) % 3);
        plan.press(t, "UP B", a);
        plan.press(t + a + 0.1, "DOWN X", b);
        t += a + b + 0.25;
    }
    return plan.press(kPauseAgain, "START").press(kLeave, "SELECT").press(kQuit, "SELECT");
}

class Bench {
  public:
    explicit Bench(int repeat) : work_(BENCH_WORK_DIR), repeat_(repeat) {}

    int run() {
        const ModuleFolder folder(GAME_MODULE_DIR, work_ / "module");
        SimRun sim(GAME_SIMULATOR, work_ / "run");
        sim.input(minuteOfPlay()).until(70.0).frameLog();
        std::cout << "Game module: a scripted minute of play with music in vandro-sim\n";
        result_ = sim.run(folder.module());
        if (result_.report.empty()) {
            std::cout << "  the run left no report (status " << result_.status << ")\n"
                      << result_.log;
            return 1;
        }
        printRun();
        printCpu();
        printLatency();
        printSize(folder.module());
        const game_bench::SpeedFigures speed =
            game_bench::GameSpeed(GAME_SIMULATOR, folder.module(), work_ / "speed", minuteOfPlay(),
                                  CEILING_MODULE)
                .measure(repeat_);
        printSpeed(speed);
        printGoals(speed, moduleSize(folder.module()));
        return 0;
    }

  private:
    double value(const std::string& key) const { return result_.report.number(key).value_or(0); }

    void printRun() const {
        const double virtualSeconds = value("virtual_time_us") / 1e6;
        const double cpuSeconds = result_.cpuSeconds;
        std::cout << "  run (with --frame-log): " << fixed(virtualSeconds, 2) << " s virtual, "
                  << result_.report.text("exit_reason") << " with result "
                  << result_.report.text("result") << ", in " << fixed(cpuSeconds, 2)
                  << " s of host CPU (user + system): real-time factor "
                  << fixed(cpuSeconds > 0 ? virtualSeconds / cpuSeconds : 0, 1) << "x ("
                  << grouped(value("instructions") / virtualSeconds / 1e6)
                  << " M guest instructions a virtual second)\n";
        std::cout << "  frames flushed " << grouped(value("frames_flushed")) << ", audio buffers "
                  << grouped(value("audio_buffers_played")) << ", audio underruns "
                  << grouped(value("audio_underruns")) << "\n";
    }

    // AppMain's task runs the game at priority 10; the sound engine's update
    // task (SDL_mixer's mixing and Ogg decoding) runs at 6, its play task at 5.
    void printCpu() const {
        const double frames = value("frames_flushed"), buffers = value("audio_buffers_played");
        const double game = value("instructions_priority_10");
        const double update = value("instructions_priority_6"), play = value("instructions_priority_5");
        const double perFrame = frames > 0 ? game / frames : 0;
        const double perBuffer = buffers > 0 ? update / buffers : 0;
        const double frameBudget = kClockHz / kFrameRate;
        const double bufferBudget = kClockHz * kBufferFrames / kAudioRate;
        std::cout << "  guest CPU at " << grouped(kClockHz / 1e6) << " MHz:\n";
        std::cout << "    game task, logic + drawing: " << grouped(perFrame)
                  << " instructions per frame = " << fixed(100 * perFrame / frameBudget, 1)
                  << "% of a 60 Hz frame\n";
        std::cout << "    sound update task, mixing + Ogg decoding: " << grouped(perBuffer)
                  << " instructions per buffer of 1024 frames = "
                  << fixed(100 * perBuffer / bufferBudget, 1) << "% of its 23.2 ms\n";
        std::cout << "    sound play task: " << grouped(buffers > 0 ? play / buffers : 0)
                  << " instructions per buffer\n";
        const double total = value("instructions"), cycles = value("virtual_time_us") * kClockHz / 1e6;
        std::cout << "    all tasks: " << fixed(cycles > 0 ? 100 * total / cycles : 0, 1)
                  << "% of the CPU over the run (the rest idle)\n";
    }

    void printLatency() const {
        const std::vector<FlushedFrame> frames = readFrameLog(result_.file("frames.log"));
        if (frames.empty()) {
            std::cout << "  no frame log\n";
            return;
        }
        std::cout << "  AppMain to the first flushed frame: " << fixed(frames.front().micros / 1e3, 1)
                  << " ms virtual";
        // The first frames are SDL's blank screen; the game's first is the splash.
        if (auto splash = firstChangeAfter(frames, frames.front().micros + 1))
            std::cout << " (blank); to the splash: " << fixed(splash->micros / 1e3, 1) << " ms";
        std::cout << "\n";
        // Each frame is flushed right after the game drew it; the panel
        // shows it at its next refresh, up to 16.7 ms later.
        std::map<std::string, std::vector<double>> latencies;
        for (const Probe& probe : probes()) {
            const uint64_t at = static_cast<uint64_t>(probe.at * 1e6);
            if (const auto shown = firstChangeAfter(frames, at))
                latencies[probe.what].push_back((shown->micros - at) / 1e3);
        }
        std::cout << "  a button's change to the first flushed frame showing its effect, ms virtual:\n";
        for (const auto& [what, values] : latencies) {
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            const double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
            std::cout << "    " << what << ": " << fixed(mean, 1);
            if (values.size() > 1)
                std::cout << " on average over " << values.size() << " presses (" << fixed(*low, 1)
                          << " to " << fixed(*high, 1) << ")";
            std::cout << "\n";
        }
    }

    static void printSize(const std::filesystem::path& module) {
        const auto size = moduleSize(module);
        if (!size) {
            std::cout << "  module size: not an ELF image\n";
            return;
        }
        std::cout << "  module size: raw " << grouped(size->raw) << " bytes, in memory "
                  << grouped(size->inMemory) << " bytes\n";
        std::cout << "    reference: raw " << grouped(kReferenceRaw) << " bytes, in memory "
                  << grouped(kReferenceInMemory) << " bytes (ours "
                  << fixed(100.0 * size->raw / kReferenceRaw, 1) << "% and "
                  << fixed(100.0 * size->inMemory / kReferenceInMemory, 1) << "%)\n";
    }

    static std::string spread(const game_bench::Spread& s, int decimals, const char* unit = "") {
        return fixed(s.median, decimals) + unit + " (" + fixed(s.low, decimals) + " to " +
               fixed(s.high, decimals) + ")";
    }

    void printSpeed(const game_bench::SpeedFigures& f) const {
        std::cout << "  speed from the process's CPU time (user + system), median of " << repeat_
                  << " rounds (lowest to highest), without --frame-log:\n";
        if (!f.problem.empty())
            std::cout << "    a run failed: " << f.problem << "\n";
        std::cout << "    real-time factor, whole process of a 60 s run: "
                  << spread(f.wholeProcessFactor, 1, "x") << "\n"
                  << "    real-time factor in steady state (a 70 s run minus a 10 s run): "
                  << spread(f.steadyFactor, 1, "x") << "\n"
                  << "    a further run of a batch beyond its guest work: "
                  << spread(f.batchOverhead, 3, " s") << "\n"
                  << "    CPU time of a 10 s run relative to the default: --imprecise-faults "
                  << spread(f.imprecisePerPrecise, 3) << ", --page-table-only "
                  << spread(f.pageTablePerDirect, 3) << ", --frame-log "
                  << spread(f.frameLogPerNone, 3) << "\n";
        if (f.gameShareOfCeiling.median > 0) {
            std::cout << "    guest instructions per host CPU second: the game in steady state "
                      << spread(scaled(f.gameInstructionsPerCpuSecond, 1e-6), 0, " M")
                      << ";\n      the engine's ceiling on this host (the memory-bound guest, "
                         "same rounds) "
                      << spread(scaled(f.ceilingInstructionsPerCpuSecond, 1e-6), 0, " M")
                      << ";\n      the game at "
                      << spread(scaled(f.gameShareOfCeiling, 100), 1, " %")
                      << " of the ceiling (below it: the host time of its devices, services and task switches)\n";
        }
        if (f.translatedShare.median > 0)
            std::cout << "    share of the steady state's host time in translated guest code: "
                      << spread(scaled(f.translatedShare, 100), 1, " %") << "\n";
    }

    static game_bench::Spread scaled(game_bench::Spread s, double by) {
        s.median *= by, s.low *= by, s.high *= by;
        return s;
    }

    static void goal(const std::string& what, const std::string& figure, const std::string& aim,
                     bool met) {
        std::printf("    %-52s %16s   goal %-14s %s\n", what.c_str(), figure.c_str(), aim.c_str(),
                    met ? "met" : "NOT MET");
    }

    void printGoals(const game_bench::SpeedFigures& f, const std::optional<ModuleSize>& size) const {
        std::cout << "  goals:\n";
        goal("game with music, steady state, real-time factor", fixed(f.steadyFactor.median, 1) + "x",
             ">= " + fixed(kGoalSteadyFactor, 0) + "x", f.steadyFactor.median >= kGoalSteadyFactor);
        goal("60 s run, whole process, real-time factor", fixed(f.wholeProcessFactor.median, 1) + "x",
             ">= " + fixed(kGoalWholeProcessFactor, 0) + "x",
             f.wholeProcessFactor.median >= kGoalWholeProcessFactor);
        goal("batch: a further run beyond its guest work", fixed(f.batchOverhead.median, 3) + " s",
             "<= " + fixed(kGoalBatchOverhead, 2) + " s", f.batchOverhead.median <= kGoalBatchOverhead);
        goal("guest instructions a virtual second",
             fixed(f.instructionsPerVirtualSecond() / 1e6, 1) + " M",
             "<= " + fixed(kGoalGuestInstructions / 1e6, 0) + " M",
             f.instructionsPerVirtualSecond() <= kGoalGuestInstructions);
        if (size) {
            goal("module raw", grouped(size->raw) + " B", "<= " + grouped(kGoalRaw) + " B",
                 size->raw <= kGoalRaw);
            goal("module in memory", grouped(size->inMemory) + " B",
                 "<= " + grouped(kGoalInMemory) + " B", size->inMemory <= kGoalInMemory);
        }
    }

    std::filesystem::path work_;
    int repeat_;
    SimResult result_;
};

} // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    if (argc == 3 && std::string(argv[1]) == "--repeat")
        repeat = std::max(1, std::atoi(argv[2]));
    try {
        return Bench(repeat).run();
    } catch (const std::exception& e) {
        std::cerr << "bench_game_module: " << e.what() << "\n";
        return 1;
    }
}
