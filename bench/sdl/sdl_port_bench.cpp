// The console's SDL drawing path, measured in vandro-sim, and what each library
// adds to the game module. Prints figures; asserts nothing.
//
//   bench_sdl_port [--count N]     calls per measured run (default 200)
//
// Instructions per call: the sdl_bench module (tests/module/port) runs headless
// twice per operation, with 0 and with N repeated calls after the same set-up;
// the difference of the main task's instructions, divided by N, is one call.
// The simulator runs one instruction a cycle at 400 MHz, so a 60 Hz frame holds
// 6.67 M instructions.
//
// Sizes: the game module's link map (<console tree>/game/tromble.app.map),
// each placed input section counted for the archive it came from.
#include "link_map.h"

#include <sim_support/figures.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using sim_support::grouped;

namespace fs = std::filesystem;

constexpr double kClockHz = 400e6;
// 400e6 / 60 = 6,666,666.7 instructions. The % frame column divides a call's main-task
// instructions by this, so 100,000 instructions a call prints 1.50%.
constexpr double kFrameInstructions = kClockHz / 60;
// Selects the report's instructions_priority_10 figure, which the drawing table reports as the
// main task's instructions.
constexpr unsigned kMainPriority = 10;

// name is passed to runModule and goes into the copied module's file name; label is the row
// heading printed in the table.
struct Operation {
    const char* name;
    const char* label;
};

// Same order as in the module: the SDL calls, then the floors beneath them.
const Operation kOperations[] = {
    {"fill", "SDL_FillRect, whole screen"},
    {"blit32", "blit 32-bit, screen format"},
    {"blit16", "blit 16-bit RGB565"},
    {"blit24", "blit 24-bit RGB"},
    {"blitswap", "blit 32-bit, R and B swapped"},
    {"blitkey", "blit 32-bit, colour key"},
    {"blithalf", "blit 32-bit, surface alpha 128"},
    {"blitalpha", "blit 32-bit, surface alpha 96"},
    {"flip", "SDL_Flip (LCDFlushFB)"},
    {"memcpy", "floor: memcpy 307,200 bytes"},
    {"wordcopy", "floor: 32-bit word copy loop"},
    {"wordfill", "floor: 32-bit word fill loop"},
};

// Instruction totals from one report: mainTask from the priority-10 key and all from the overall
// instructions key.
struct RunCounts {
    double mainTask = 0;
    double all = 0;
};

// The module's file name carries the operation and the count.
std::optional<RunCounts> runModule(const fs::path& module, const fs::path& work,
                                   const std::string& operation, unsigned count,
                                   std::string& problem) {
    // For example "sdl_bench-blit16-200". The copy, report and log share this base, so each
    // operation and count gets its own files in the work directory.
    const std::string base = "sdl_bench-" + operation + "-" + std::to_string(count);
    const fs::path copy = work / (base + ".app");
    const fs::path report = work / (base + ".json");
    const fs::path log = work / (base + ".log");
    std::error_code error;
    // overwrite_existing lets a rerun reuse the work directory. Failures come back through error
    // and are not thrown.
    fs::copy_file(module, copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        problem = "cannot copy the module: " + error.message();
        return std::nullopt;
    }
    // Deleting the old report means a report left by an earlier run cannot be read as this run's.
    // A missing file only sets error, which is ignored.
    fs::remove(report, error);
    sim_support::Process sim(VANDRO_SIM);
    // mergeErrors joins stderr into outcome.out, so the log saved below holds both streams.
    sim.args(
           {"--headless", "--mute", "--until", "600s", "--report", report.string(), copy.string()})
        .mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    // The log is written whether or not the run succeeds, so the failure message can point to it.
    std::ofstream(log, std::ios::binary) << outcome.out;
    if (outcome.status != 0) {
        problem = "the run failed, see " + log.string();
        return std::nullopt;
    }
    const sim_support::Report json = sim_support::Report::load(report);
    const auto all = json.number("instructions");
    // all counts every task and main only the priority-10 one. Both are required, so a report
    // lacking either fails the operation.
    const auto main = json.number("instructions_priority_" + std::to_string(kMainPriority));
    if (!all || !main) {
        problem = "no instruction counts in " + report.string();
        return std::nullopt;
    }
    return RunCounts{*main, *all};
}

// Runs each operation at count 0 and at count, prints per-call instructions and frame share, and
// returns how many operations failed. It returns 1 without running anything when the module is
// missing.
int drawingTable(const fs::path& consoleDir, unsigned count) {
    const fs::path module = consoleDir / "tests/module/port/sdl_bench.app";
    const fs::path work = BENCH_WORK_DIR;
    std::error_code error;
    // A failure here is ignored; copy_file into a missing directory then reports it for each
    // operation.
    fs::create_directories(work, error);
    if (!fs::exists(module)) {
        std::cout << "SDL drawing: " << module.string() << " not built, skipped\n";
        return 1;
    }
    std::cout << "SDL drawing path in vandro-sim, 320x240x32 screen, " << count
              << " calls a run\n(instructions per call: main task's; all tasks' in brackets; "
                 "frame = 6.67 M instructions at 400 MHz, 60 Hz)\n\n";
    std::printf("%-32s %14s %16s %9s\n", "operation", "instr/call", "(all tasks)", "% frame");
    int failures = 0;
    for (const Operation& op : kOperations) {
        std::string problem;
        const auto idle = runModule(module, work, op.name, 0, problem);
        // The busy run is skipped when the idle run fails, so problem keeps the idle run's
        // message.
        const auto busy = idle ? runModule(module, work, op.name, count, problem) : std::nullopt;
        if (!busy) {
            std::printf("%-32s %s\n", op.label, problem.c_str());
            ++failures;
            continue;
        }
        // Subtracting the idle run cancels set-up and start-up. For example, idle 1,000,000 and
        // busy 21,000,000 with count 200 give 100,000 instructions a call. main keeps count at 1
        // or more, so this never divides by zero.
        const double perCall = (busy->mainTask - idle->mainTask) / count;
        // Also includes what other tasks ran during the calls; it is printed in brackets.
        const double perCallAll = (busy->all - idle->all) / count;
        std::printf("%-32s %14s %16s %8.2f%%\n", op.label, grouped(perCall).c_str(),
                    ("(" + grouped(perCallAll) + ")").c_str(),
                    100.0 * perCall / kFrameInstructions);
    }
    std::cout << '\n';
    return failures;
}

// Which library an input file of the map belongs to.
std::string libraryOf(const std::string& file) {
    // Each archive entry is a substring to look for in the map's file name, paired with the row
    // name it counts under.
    struct Rule {
        const char* archive;
        const char* library;
    };
    static const Rule rules[] = {
        {"/libSDL.a(", "SDL (with the port)"},
        {"/libvandro_control.a(", "vandro_control (port's buttons)"},
        {"/libSDL_mixer.a(", "SDL_mixer"},
        {"/libSDL_image.a(", "SDL_image"},
        {"/libSDL_ttf.a(", "SDL_ttf"},
        {"/libfreetype.a(", "FreeType"},
        {"/libpng16.a(", "libpng"},
        {"/libz.a(", "zlib"},
        {"/libvorbisidec.a(", "Tremor"},
        {"/libogg.a(", "libogg"},
        {"/libmikmod.a(", "libmikmod"},
        {"/libtromble_compat.a(", "compat"},
        {"/libruntime.a(", "runtime"},
        {"module/libc.a(", "picolibc"},
        {"/libgcc.a(", "libgcc"},
        {"game/CMakeFiles/", "game"},
        {"module_symbols.dir/", "import slots"},
    };
    // The first match in table order wins. Matching by substring lets an archive in any directory
    // match, e.g. "third_party/SDL/libSDL.a(SDL_blit_N.c.obj)" contains "/libSDL.a(" and counts as
    // SDL.
    for (const Rule& rule : rules)
        if (file.find(rule.archive) != std::string::npos)
            return rule.library;
    // The empty name is what readLinkMap gives padding and script-written words. Any other
    // unmatched file keeps its full name, so it gets its own "other:" row.
    return file.empty() ? "link script (alignment, words)" : "other: " + file;
}

// Groups each input file's bytes by library and prints the libraries largest first, then a total
// and the SDL surface and blitter share. It returns 1 when the map cannot be read.
int sizeTable(const fs::path& consoleDir) {
    const fs::path map = consoleDir / "game/tromble.app.map";
    const auto contents = sdlbench::readLinkMap(map);
    if (!contents) {
        std::cout << "Sizes: " << map.string() << " cannot be read, skipped\n";
        return 1;
    }
    std::vector<std::pair<std::string, sdlbench::PlacedBytes>> libraries;
    sdlbench::PlacedBytes blitters;
    // Linear search keeps libraries in first-seen order, and a new name gets a zeroed entry. The
    // returned reference is used before the next find, because emplace_back may move the vector.
    auto find = [&](const std::string& name) -> sdlbench::PlacedBytes& {
        for (auto& entry : libraries)
            if (entry.first == name)
                return entry.second;
        libraries.emplace_back(name, sdlbench::PlacedBytes{});
        return libraries.back().second;
    };
    sdlbench::PlacedBytes total;
    for (const auto& [file, bytes] : *contents) {
        sdlbench::PlacedBytes& library = find(libraryOf(file));
        // Adds .text, .data and .bss each through a pointer to the library's matching field.
        for (auto [to, from] : {std::pair{&library.text, bytes.text},
                                {&library.data, bytes.data},
                                {&library.bss, bytes.bss}})
            *to += from;
        total.text += bytes.text;
        total.data += bytes.data;
        total.bss += bytes.bss;
        // Only text and data go into blitters; their bss is left out of the printed sum.
        if (file.find("/libSDL.a(SDL_blit") != std::string::npos ||
            file.find("/libSDL.a(SDL_surface") != std::string::npos) {
            blitters.text += bytes.text;
            blitters.data += bytes.data;
        }
    }
    // Ranks by stored bytes only, text plus data, largest first; bss does not affect the order.
    std::sort(libraries.begin(), libraries.end(), [](const auto& a, const auto& b) {
        return a.second.text + a.second.data > b.second.text + b.second.data;
    });
    std::cout << "What each library adds to the game module (" << map.string()
              << ")\n(text = code + read-only data; data = initialised data; bss not stored)\n\n";
    std::printf("%-34s %10s %8s %10s %10s\n", "library", "text", "data", "text+data", "bss");
    for (const auto& [name, bytes] : libraries) {
        // Zero rows occur because readLinkMap creates an entry for every file it meets, even in
        // sections it does not count.
        if (bytes.text + bytes.data + bytes.bss == 0)
            continue;
        std::printf("%-34s %10s %8s %10s %10s\n", name.c_str(), grouped(bytes.text).c_str(),
                    grouped(bytes.data).c_str(), grouped(bytes.text + bytes.data).c_str(),
                    grouped(bytes.bss).c_str());
    }
    std::printf("%-34s %10s %8s %10s %10s\n", "total", grouped(total.text).c_str(),
                grouped(total.data).c_str(), grouped(total.text + total.data).c_str(),
                grouped(total.bss).c_str());
    std::printf("\nof SDL: surfaces and the generic C blitters (SDL_surface.c, SDL_blit*.c): "
                "%s bytes\n\n",
                grouped(blitters.text + blitters.data).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    unsigned count = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            // A count below 1, or text strtol cannot parse (giving 0), becomes 1.
            count = static_cast<unsigned>(std::max(1L, std::strtol(argv[++i], nullptr, 10)));
        } else {
            // Any other argument, or --count with no value after it, stops with exit status 64.
            std::cerr << "usage: bench_sdl_port [--count N]\n";
            return 64;
        }
    }
    // TROMBLE_CONSOLE_DIR, when set, replaces the built-in CONSOLE_DIR for both tables.
    const char* fromEnvironment = std::getenv("TROMBLE_CONSOLE_DIR");
    const fs::path consoleDir = fromEnvironment ? fromEnvironment : CONSOLE_DIR;
    // Both tables run even if the first one fails. The failure counts are added, and any nonzero
    // sum exits with 1.
    const int failures = drawingTable(consoleDir, count) + sizeTable(consoleDir);
    return failures == 0 ? 0 : 1;
}
