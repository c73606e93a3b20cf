// vandro-sim's speed on the guest programs of tests/sim/programs, run
// headless: guest instructions per host second on a compute-bound and a
// memory-bound guest, and the real-time factor of a guest that flushes 60
// frames and plays 44.1 kHz stereo each virtual second, with the share of the
// host's time its devices take. Prints figures; asserts nothing.
//
//   bench_simulator [--repeat N]     each figure is the best of N runs (default 5)
#include "sim_run.h"

#include <sim_support/figures.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using sim_support::fixed;

namespace fs = std::filesystem;
using simbench::ProgramShelf;
using simbench::RunFigures;
using simbench::Simulator;

// avSummary checks the A/V run against this real-time factor. It prints "met" when virtual seconds
// per run second reach it; for example, 1 virtual s run in 4 ms gives 250x, which meets it.
constexpr double kAimRealTimeFactor = 200;

// One table line: the label shown in the first column and the best figures for that guest. When a
// run failed, the figures are that failed run's, with its problem set.
struct Row {
    std::string label;
    RunFigures figures;
};

// Shows part as a share of whole with one decimal; for example, 3 of 12 gives "25.0 %". When whole
// is zero or less it shows "-" instead of dividing.
std::string percent(double part, double whole) {
    return whole > 0 ? fixed(100.0 * part / whole, 1) + " %" : "-";
}

// Shows seconds as milliseconds with one decimal; for example, 0.00345 gives "3.5 ms".
std::string ms(double seconds) {
    return fixed(seconds * 1e3, 1) + " ms";
}

// The best of several runs of one deterministic guest: the guest's figures are
// the same in each, the host's times vary with the machine's load.
RunFigures best(const std::vector<RunFigures>& runs) {
    // The first run's guest figures (instructions, frames, virtual seconds, log) stand for all
    // runs. Only the three host times take the minimum over the runs. runs must not be empty;
    // measure ensures this, because main keeps repeat at 1 or more.
    RunFigures b = runs.front();
    for (const RunFigures& r : runs) {
        b.runSeconds = std::min(b.runSeconds, r.runSeconds);
        b.processSeconds = std::min(b.processSeconds, r.processSeconds);
        b.cpuSeconds = std::min(b.cpuSeconds, r.cpuSeconds);
        // Every run is expected to execute the same number of instructions. A difference marks the
        // combined figures as not counting, and the ok() test means only the first such note is
        // kept.
        if (r.instructions != b.instructions && b.ok())
            b.problem = "instruction counts differ between runs";
    }
    return b;
}

class Table {
  public:
    // startupCpu is the cpu time of the 1-iteration run, or 0 when that run failed. It is
    // subtracted so the last column rates the instructions against the cpu time the simulation
    // itself used beyond start-up.
    void print(const std::vector<Row>& rows, double startupCpu) const {
        std::printf("%-28s %13s %8s %7s %9s %9s %6s %7s %9s %9s %7s %8s\n", "guest", "instructions",
                    "run s", "MIPS", "virtual s", "RT factor", "frames", "buffers", "underruns",
                    "process s", "cpu s", "MIPS cpu");
        for (const Row& row : rows) {
            const RunFigures& f = row.figures;
            // A failed row prints its problem instead of figures, and the table goes on. run()
            // prints that row's log afterwards.
            if (!f.ok()) {
                std::printf("%-28s failed: %s\n", row.label.c_str(), f.problem.c_str());
                continue;
            }
            // For example, 0.530 cpu s less 0.030 s of start-up leaves 0.5 s, and 5e8 instructions
            // then show "1000". At a millisecond or less the column shows "-", so no division by a
            // tiny or negative time takes place.
            const double runCpu = f.cpuSeconds - startupCpu;
            std::printf("%-28s %13.0f %8.4f %7.0f %9.3f %9.1f %6.0f %7.0f %9.0f %9.4f %7.3f %8s\n",
                        row.label.c_str(), f.instructions, f.runSeconds, f.mips(), f.virtualSeconds,
                        f.realTimeFactor(), f.frames, f.audioBuffers, f.underruns, f.processSeconds,
                        f.cpuSeconds,
                        runCpu > 0.001 ? fixed(f.instructions / runCpu / 1e6, 0).c_str() : "-");
        }
    }
};

class Bench {
  public:
    // The simulator and the shelf share one work folder: the shelf places modules there and the
    // simulator runs them there.
    explicit Bench(int repeat)
        : repeat_(repeat), simulator_(VANDRO_SIM, BENCH_WORK_DIR),
          shelf_(SIM_PROGRAMS_DIR, BENCH_WORK_DIR) {}

    int run() {
        for (const char* program : {"bench_compute", "bench_memory", "bench_av"}) {
            // A missing guest program counts as a skip, not a failure. The bench says why and
            // exits with 0 before measuring anything.
            if (!shelf_.has(program)) {
                std::cout << "vandro-sim: the guest program " << program << ".app is not in "
                          << SIM_PROGRAMS_DIR << "; build the console tree first\n";
                return 0;
            }
        }
        std::cout << "vandro-sim, headless, on the guest programs of tests/sim/programs "
                  << "(best of " << repeat_ << " runs each)\n\n";

        // The placed name sets the work size, and "-1" means a single iteration. This run's times
        // are therefore mostly the process's start-up and exit, which later serve as the baseline.
        // compute and av must be measured before measureComputeLike, which sizes its guest from
        // them.
        const RunFigures startup = measure("bench_compute", "bench_compute-1");
        const RunFigures compute = measure("bench_compute", "bench_compute");
        const RunFigures memory = measure("bench_memory", "bench_memory");
        // Same program and placed name as the memory row, differing only in the option, so the two
        // rows compare the fault mode alone.
        const RunFigures imprecise =
            measure("bench_memory", "bench_memory", {"--imprecise-faults"});
        const RunFigures av = measure("bench_av", "bench_av");
        // Placed under its own name. The table labels it as the A/V work without devices, and
        // avSummary uses it as the first reference.
        const RunFigures avCpu = measure("bench_av", "bench_av-cpu");
        const RunFigures computeLikeAv = measureComputeLike(compute, av);

        const std::vector<Row> rows = {
            {"start-up (1 iteration)", startup},
            {"compute", compute},
            {"memory", memory},
            {"memory --imprecise-faults", imprecise},
            {"A/V", av},
            {"A/V without devices", avCpu},
            {"compute, A/V's instructions", computeLikeAv},
        };
        // When the start-up run fails, 0 is passed, so the MIPS cpu column then divides by each
        // run's whole cpu time.
        Table().print(rows, startup.ok() ? startup.cpuSeconds : 0);
        std::cout << "\n  run s: the simulation's real time from its report (start-up "
                     "excluded); MIPS: guest\n  instructions per run second; RT factor: "
                     "virtual s / run s; process s and cpu s:\n  the whole process, "
                     "start-up included; MIPS cpu: instructions per cpu s beyond start-up's.\n";

        memorySummary(memory, imprecise);
        avSummary(av, avCpu, computeLikeAv, startup);

        // Every row has already been attempted and printed. Only now are each failed row's problem
        // and standard error shown, and any failure makes the exit status 1.
        bool failed = false;
        for (const Row& row : rows) {
            if (!row.figures.ok()) {
                failed = true;
                std::cout << "\n"
                          << row.label << ": " << row.figures.problem << "\n"
                          << row.figures.log;
            }
        }
        return failed ? 1 : 0;
    }

  private:
    RunFigures measure(const std::string& program, const std::string& asName,
                       const std::vector<std::string>& options = {}) {
        // Each call places the program again under asName. place can throw filesystem_error, which
        // reaches main's handler.
        const fs::path module = shelf_.place(program, asName);
        std::vector<RunFigures> runs;
        // The first failed run is returned at once, and the remaining repeats are skipped. Its
        // problem and log then reach the table and the closing report.
        for (int i = 0; i < repeat_; ++i) {
            runs.push_back(simulator_.run(module, options));
            if (!runs.back().ok())
                return runs.back();
        }
        return best(runs);
    }

    // The compute guest sized to execute as many instructions as the A/V one.
    RunFigures measureComputeLike(const RunFigures& compute, const RunFigures& av) {
        // The compute guest's log must state its iteration count. Without that count, or without
        // valid compute and A/V runs, the row fails with its own problem.
        const auto iterations = compute.logged("iterations");
        if (!compute.ok() || !av.ok() || !iterations || compute.instructions <= 0) {
            RunFigures none;
            none.problem = "needs the compute and A/V runs";
            return none;
        }
        // For example, 2e9 instructions over 5000 iterations is 4e5 per iteration. An A/V run of
        // 3e8 instructions then asks for 750 iterations, placed as "bench_compute-750". At least
        // one iteration is always asked for.
        const double perIteration = compute.instructions / *iterations;
        const long long n = std::max(1LL, std::llround(av.instructions / perIteration));
        return measure("bench_compute", "bench_compute-" + std::to_string(n));
    }

    // Prints nothing unless both runs count. The logged traffic divided by each run's seconds
    // gives GB/s; for example, 1.2e9 bytes in 0.4 s is 3.00 GB/s. The speed-up is the precise time
    // over the imprecise time, so a value above 1 means the imprecise mode is faster.
    static void memorySummary(const RunFigures& precise, const RunFigures& imprecise) {
        if (!precise.ok() || !imprecise.ok())
            return;
        const auto traffic = precise.logged("traffic");
        std::cout << "\nMemory-bound guest: fill a 320x240x32 frame, copy it in ldm/stm blocks "
                     "and back word by word\n";
        if (traffic) {
            std::cout << "  guest bytes loaded and stored per run second: precise faults "
                      << fixed(*traffic / precise.runSeconds / 1e9, 2) << " GB/s, imprecise "
                      << fixed(*traffic / imprecise.runSeconds / 1e9, 2) << " GB/s\n";
        }
        std::cout << "  --imprecise-faults runs it "
                  << fixed(precise.runSeconds / imprecise.runSeconds, 2) << "x as fast\n";
    }

    // Treats the A/V run's extra run time over the reference as host time spent outside the guest
    // CPU. For example, 12.0 ms against 9.0 ms gives 3.0 ms (25.0 %), and over 60 frames that is
    // 50.0 us a frame. A reference that failed prints nothing. A difference of zero or less prints
    // both times as "none measurable".
    static void outside(const std::string& against, const RunFigures& av,
                        const RunFigures& reference) {
        if (!reference.ok())
            return;
        const double extra = av.runSeconds - reference.runSeconds;
        std::cout << "    against " << against << ":\n      ";
        if (extra <= 0) {
            std::cout << "none measurable (" << ms(av.runSeconds) << " against "
                      << ms(reference.runSeconds) << ")\n";
            return;
        }
        std::cout << ms(extra) << " of " << ms(av.runSeconds) << " ("
                  << percent(extra, av.runSeconds) << "), "
                  << fixed(av.frames > 0 ? extra / av.frames * 1e6 : 0, 1) << " us a frame\n";
    }

    // Needs only the A/V run to count; each comparison below checks its own reference.
    static void avSummary(const RunFigures& av, const RunFigures& avCpu,
                          const RunFigures& computeLike, const RunFigures& startup) {
        if (!av.ok())
            return;
        std::cout << "\nA/V guest: " << fixed(av.frames, 0) << " frames flushed and "
                  << fixed(av.audioBuffers, 0) << " buffers of 1024 stereo frames played in "
                  << fixed(av.virtualSeconds, 3) << " virtual s\n";
        std::cout << "  real-time factor of the run:             " << fixed(av.realTimeFactor(), 1)
                  << "x (aim >= " << fixed(kAimRealTimeFactor, 0)
                  << "x: " << (av.realTimeFactor() >= kAimRealTimeFactor ? "met" : "NOT met")
                  << ")\n";
        // The start-up run's cpu time is treated as the fixed cost of the process. This ratio is
        // shown only when the A/V run's cpu time exceeds it, which keeps the divisor positive; for
        // example, 1 virtual s over 0.25 - 0.05 cpu s gives 5.0x.
        if (startup.ok() && av.cpuSeconds > startup.cpuSeconds) {
            std::cout << "  ... by cpu time beyond start-up's:      "
                      << fixed(av.virtualSeconds / (av.cpuSeconds - startup.cpuSeconds), 1)
                      << "x\n";
        }
        // Both of these ratios divide by whole-process times, start-up included, so start-up pulls
        // them below the run's own factor.
        std::cout << "  real-time factor of the whole process:   "
                  << fixed(av.virtualSeconds / av.processSeconds, 1) << "x (start-up included; "
                  << "by its cpu time " << fixed(av.virtualSeconds / av.cpuSeconds, 1) << "x)\n";
        std::cout
            << "  host time outside the guest CPU (the devices, the kernel, task switches):\n";
        outside("the same drawing and mixing without devices", av, avCpu);
        outside("the compute guest with as many instructions (another mix: a rough bound)", av,
                computeLike);
        if (startup.ok()) {
            std::cout << "  start-up and exit of the process (1-iteration guest): "
                      << ms(startup.processSeconds) << " real, " << ms(startup.cpuSeconds)
                      << " cpu\n";
        }
    }

    int repeat_;
    Simulator simulator_;
    ProgramShelf shelf_;
};

} // namespace

// Any argument other than "--repeat N" exits with status 2. An N below 1, or not a number (atoi
// gives 0), becomes 1. The work folder is created before the bench starts, and any exception ends
// the program with status 1.
int main(int argc, char** argv) {
    int repeat = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            std::cerr << "usage: " << argv[0] << " [--repeat N]\n";
            return 2;
        }
    }
    try {
        fs::create_directories(BENCH_WORK_DIR);
        return Bench(repeat).run();
    } catch (const std::exception& e) {
        std::cerr << "bench_simulator: " << e.what() << "\n";
        return 1;
    }
}
