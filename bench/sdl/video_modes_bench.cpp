// What a full-screen update costs in each of the LCD driver's video modes,
// measured in vandro-sim. Prints figures; asserts nothing.
//
//   bench_video_modes [--count N]     updates per measured run (default 100)
//
// The video_bench module (tests/module/port) runs headless twice per mode,
// with 0 and with N SDL_Flip calls after the same set-up; the difference of
// the main task's instructions, divided by N, is one update. The panel's own
// mode (the framebuffer itself, no conversion) is the floor: what a mode
// costs beyond it, divided by the panel pixels it writes, is its conversion's
// price a pixel. At 400 MHz a 60 Hz frame holds 6.67 M instructions.
#include <sim_support/figures.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using sim_support::grouped;

constexpr double kFrameInstructions = 400e6 / 60;
constexpr unsigned kMainPriority = 10;

struct Mode {
    const char* name;
    const char* label;
    int panelPixels; // what one update writes on the panel
    double goal;     // instructions a panel pixel, 0 for none
};

const Mode kModes[] = {
    {"panel", "320x240x32, the panel's own (floor)", 0, 0},
    {"convert16", "320x240x16 -> 32", 320 * 240, 3},
    {"convert15", "320x240x15 -> 32", 320 * 240, 0},
    {"convert8", "320x240x8 -> 32, palette", 320 * 240, 0},
    {"convert24", "320x240x24 -> 32", 320 * 240, 0},
    {"half16", "640x480x16, 2:1 average", 320 * 240, 6},
    {"half32", "640x480x32, 2:1 average", 320 * 240, 6},
    {"half8", "640x480x8, 2:1 average", 320 * 240, 0},
    {"centred32", "160x120x32, centred", 160 * 120, 0},
    {"centred16", "160x120x16, centred", 160 * 120, 0},
    {"scaled16", "400x300x16, nearest to 320x240", 320 * 240, 0},
    {"scaled32", "400x300x32, nearest to 320x240", 320 * 240, 0},
    {"window16", "648x488x16 (a 640x480 game's window), nearest to 318x240", 318 * 240, 0},
    {"largest32", "1280x960x32, nearest to 320x240", 320 * 240, 0},
    // A ramp other than the identity (gamma 2.0): what it adds where the
    // driver writes the panel.
    {"gammapanel", "320x240x32 with gamma 2.0 (ramped, flushed, put back)", 320 * 240, 0},
    {"gammaconvert16", "320x240x16 -> 32 with gamma 2.0", 320 * 240, 0},
    {"gammahalf16", "640x480x16, 2:1 average, with gamma 2.0", 320 * 240, 0},
};

std::optional<double> mainTaskInstructions(const fs::path& module, const fs::path& work,
                                           const std::string& mode, unsigned count,
                                           std::string& problem) {
    const std::string base = "video_bench-" + mode + "-" + std::to_string(count);
    const fs::path copy = work / (base + ".app");
    const fs::path report = work / (base + ".json");
    std::error_code error;
    fs::copy_file(module, copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        problem = "cannot copy the module: " + error.message();
        return std::nullopt;
    }
    fs::remove(report, error);
    const sim_support::Outcome outcome =
        sim_support::Process(VANDRO_SIM)
            .args({"--headless", "--mute", "--until", "600s", "--report", report.string(),
                   copy.string()})
            .mergeErrors()
            .run();
    std::ofstream(work / (base + ".log"), std::ios::binary) << outcome.out;
    if (outcome.status != 0) {
        problem = "the run failed, see " + (work / (base + ".log")).string();
        return std::nullopt;
    }
    const auto main = sim_support::Report::load(report).number(
        "instructions_priority_" + std::to_string(kMainPriority));
    if (!main)
        problem = "no instruction count in " + report.string();
    return main;
}

} // namespace

int main(int argc, char** argv) {
    unsigned count = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            count = static_cast<unsigned>(std::max(1L, std::strtol(argv[++i], nullptr, 10)));
        } else {
            std::cerr << "usage: bench_video_modes [--count N]\n";
            return 64;
        }
    }
    const char* fromEnvironment = std::getenv("TROMBLE_CONSOLE_DIR");
    const fs::path consoleDir = fromEnvironment ? fromEnvironment : CONSOLE_DIR;
    const fs::path module = consoleDir / "tests/module/port/video_bench.app";
    if (!fs::exists(module)) {
        std::cout << "Video modes: " << module.string() << " not built, skipped\n";
        return 1;
    }
    const fs::path work = BENCH_WORK_DIR;
    std::error_code error;
    fs::create_directories(work, error);

    std::cout << "LCD driver: one full-screen SDL_Flip in each video mode, " << count
              << " a run\n(main task's guest instructions; beyond the floor = the conversion; "
                 "frame = 6.67 M at 400 MHz, 60 Hz)\n\n";
    std::printf("%-36s %12s %10s %9s %8s\n", "mode", "instr/update", "instr/px", "% frame",
                "goal/px");
    int failures = 0;
    double floor = 0;
    for (const Mode& mode : kModes) {
        std::string problem;
        const auto idle = mainTaskInstructions(module, work, mode.name, 0, problem);
        const auto busy =
            idle ? mainTaskInstructions(module, work, mode.name, count, problem) : std::nullopt;
        if (!busy) {
            std::printf("%-36s %s\n", mode.label, problem.c_str());
            ++failures;
            continue;
        }
        const double perUpdate = (*busy - *idle) / count;
        if (mode.panelPixels == 0)
            floor = perUpdate;
        const double perPixel =
            mode.panelPixels > 0 ? (perUpdate - floor) / mode.panelPixels : 0;
        char perPixelText[32] = "-", goalText[32] = "-";
        if (mode.panelPixels > 0)
            std::snprintf(perPixelText, sizeof perPixelText, "%.2f", perPixel);
        if (mode.goal > 0)
            std::snprintf(goalText, sizeof goalText, "%.0f", mode.goal);
        std::printf("%-36s %12s %10s %8.2f%% %8s\n", mode.label, grouped(perUpdate).c_str(),
                    perPixelText, 100.0 * perUpdate / kFrameInstructions, goalText);
    }
    return failures == 0 ? 0 : 1;
}
