// SDL's threads, locks and timers on the console's kernel, measured in
// vandro-sim in guest instructions. Prints figures; asserts nothing.
//
//   bench_sdl_threads [--count N]     repetitions per measured run (default 1000)
//
// The thread_bench module (tests/module/port) runs headless twice per
// operation, with 0 and with N repetitions after the same set-up; the
// difference of all tasks' instructions, divided by the operations made, is
// one operation. The simulator runs one instruction a cycle at 400 MHz: a
// kernel tick (10 ms) holds 4 M instructions.
#include <sim_support/figures.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

using sim_support::grouped;
namespace fs = std::filesystem;

// Divisor of the % of tick column: for example, 2,000 instructions an operation prints 0.0500%.
constexpr double kTickInstructions = 400e6 / 100;
// Selects the report's instructions_priority_7 figure. Only the timer operation prints it, as the
// timer thread's share.
constexpr unsigned kTimerPriority = 7;

struct Operation {
    const char* name;
    const char* label;
    double perCount; // operations per repetition
};

// switch and kernel_switch count two operations a repetition, so their difference is halved on top
// of dividing by count.
const Operation kOperations[] = {
    {"switch", "thread switch (SDL_SemPost/SDL_SemWait)", 2},
    {"kernel_switch", "floor: task switch (OSSemPost/OSSemPend)", 2},
    {"mutex", "SDL_mutexP + SDL_mutexV, uncontended", 1},
    {"timer", "timer tick, one timer due each tick", 1},
    {"thread", "SDL_CreateThread + SDL_WaitThread", 1},
};

// all is the report's total over every task; timer is the priority-7 task's count, or 0 when the
// report lacks it.
struct Counts {
    double all = 0;
    double timer = 0;
};

// No log file is written. On failure the simulator's whole merged output goes into problem, and
// from there into the printed row.
std::optional<Counts> run(const fs::path& module, const fs::path& work, const std::string& op,
                          unsigned count, std::string& problem) {
    const std::string base = "thread_bench-" + op + "-" + std::to_string(count);
    const fs::path copy = work / (base + ".app");
    const fs::path report = work / (base + ".json");
    std::error_code error;
    fs::copy_file(module, copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        problem = "cannot copy the module: " + error.message();
        return std::nullopt;
    }
    fs::remove(report, error);
    sim_support::Process sim(VANDRO_SIM);
    sim.args({"--headless", "--mute", "--until", "600s", "--report", report.string(),
              copy.string()})
        .mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    if (outcome.status != 0) {
        problem = "the run failed:\n" + outcome.out;
        return std::nullopt;
    }
    const sim_support::Report json = sim_support::Report::load(report);
    const auto all = json.number("instructions");
    if (!all) {
        problem = "no instruction count in " + report.string();
        return std::nullopt;
    }
    // value_or(0) means a missing timer figure never fails a run; only a missing total does.
    const auto timer =
        json.number("instructions_priority_" + std::to_string(kTimerPriority)).value_or(0);
    return Counts{*all, timer};
}

} // namespace

int main(int argc, char** argv) {
    unsigned count = 1000;
    for (int i = 1; i < argc; ++i) {
        // Arguments other than --count N are ignored, and --count is taken as given, without a
        // lower bound.
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc)
            count = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    }
    const fs::path module = fs::path(CONSOLE_DIR) / "tests/module/port/thread_bench.app";
    const fs::path work = BENCH_WORK_DIR;
    std::error_code error;
    fs::create_directories(work, error);
    if (!fs::exists(module)) {
        std::cout << "SDL threads: " << module.string() << " not built, skipped\n";
        return 1;
    }
    std::cout << "SDL threads, locks and timers in vandro-sim, " << count
              << " repetitions a run\n(guest instructions per operation, all tasks; "
                 "a kernel tick = 4 M instructions at 400 MHz)\n\n";
    std::printf("%-44s %12s %10s\n", "operation", "instr/op", "% of tick");
    int failures = 0;
    for (const Operation& op : kOperations) {
        std::string problem;
        const auto idle = run(module, work, op.name, 0, problem);
        // The busy run is skipped when the idle run fails, so the printed problem is the idle
        // run's.
        const auto busy = idle ? run(module, work, op.name, count, problem) : std::nullopt;
        if (!busy) {
            std::printf("%-44s %s\n", op.label, problem.c_str());
            ++failures;
            continue;
        }
        // For example, switch with count 1000 and a difference of 6,000,000 gives 6,000,000 /
        // 2,000 = 3,000 instructions a switch, which is 0.0750% of a tick.
        const double per = (busy->all - idle->all) / (count * op.perCount);
        std::printf("%-44s %12s %9.4f%%\n", op.label, grouped(per).c_str(),
                    100.0 * per / kTickInstructions);
        if (std::strcmp(op.name, "timer") == 0) {
            // Divided by count alone, since the timer operation's perCount is 1.
            const double own = (busy->timer - idle->timer) / count;
            std::printf("%-44s %12s %9.4f%%\n", "  of which on the timer thread", grouped(own).c_str(),
                        100.0 * own / kTickInstructions);
        }
    }
    // The exit status is the number of operations that failed, 0 when every one was measured.
    return failures;
}
