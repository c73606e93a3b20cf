// The schedule explorer (vandro-sim --explore) over scenarios that end by
// themselves: the game played and left, the SDK's template module built from
// an empty folder and played, SDL's own thread and timer test programs
// built unchanged through the SDK (testlock runs for ever: its sweep ends
// at the time limit, as its seed 0 does), and a worker pool on POSIX
// threads (tests/sdk/programs/pthreads). Prints, for each, the seeds run, the runs
// that went wrong (with the explorer's own lines for them), the CPU time of
// the whole sweep and per seed, and a plain run's CPU time for comparison.
// Settings from the environment: BENCH_SEEDS (default 200).
#include <sim_support/figures.h>
#include <sim_support/process.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sim_support::fixed;

struct Scenario {
    std::string name;
    std::string module;
    std::string script; // the input script's text
    std::string until;
};

// A project copied from `source` (with `files` added) into `dir` and built
// through the SDK, as a developer does; its build folder, or nothing when
// the SDK or the sources are not there or the build failed.
std::optional<fs::path> buildProject(const fs::path& dir, const fs::path& source,
                                     const std::vector<fs::path>& files = {}) {
    const fs::path sdk = SDK_DIR;
    if (sdk.empty() || !fs::exists(source))
        return std::nullopt;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(source, dir, fs::copy_options::recursive);
    for (const fs::path& file : files) {
        if (!fs::exists(file))
            return std::nullopt;
        fs::copy_file(file, dir / file.filename());
    }
    const std::vector<std::vector<std::string>> steps = {
        {"-S", dir.string(), "-B", (dir / "build").string(), "-G", "Ninja",
         "-DCMAKE_MAKE_PROGRAM=" NINJA_PROGRAM,
         "-DCMAKE_TOOLCHAIN_FILE=" + (sdk / "cmake" / "vandro-toolchain.cmake").string()},
        {"--build", (dir / "build").string()}};
    for (const auto& args : steps) {
        const auto outcome =
            sim_support::Process(CMAKE_PROGRAM).args(args).mergeErrors().timeout(600).run();
        if (outcome.status != 0) {
            std::fprintf(stderr, "bench_explore: cmake %s failed:\n%s\n", args[0].c_str(),
                         outcome.out.c_str());
            return std::nullopt;
        }
    }
    return dir / "build";
}

void explore(const Scenario& s, unsigned seeds) {
    const fs::path script = fs::path(BENCH_WORK_DIR) / (s.name + ".keys");
    std::ofstream(script) << s.script;
    std::vector<std::string> common = {"--headless", "--until", s.until};
    if (!s.script.empty())
        common.insert(common.end(), {"--input", script.string()});
    sim_support::Process plain(SIMULATOR);
    plain.args(common).arg(s.module).mergeErrors();
    const sim_support::Outcome one = plain.run();

    sim_support::Process sweep(SIMULATOR);
    sweep.args(common).args({"--explore", std::to_string(seeds)}).arg(s.module).mergeErrors();
    const sim_support::Outcome all = sweep.run();

    std::printf("%s: %u seeds, exit status %d (plain run: status %d, %s s of CPU)\n",
                s.name.c_str(), seeds, all.status, one.status, fixed(one.cpuSeconds, 3).c_str());
    std::istringstream lines(all.out);
    for (std::string line; std::getline(lines, line);)
        std::printf("  %s\n", line.c_str());
    std::printf("  sweep: %s s of CPU, %s ms a seed (%s plain runs' worth)\n",
                fixed(all.cpuSeconds, 2).c_str(),
                fixed(all.cpuSeconds * 1000 / (seeds + 1), 1).c_str(),
                fixed(one.cpuSeconds > 0 ? all.cpuSeconds / one.cpuSeconds : 0, 1).c_str());
}

} // namespace

int main() {
    const char* setting = std::getenv("BENCH_SEEDS");
    const unsigned seeds = setting != nullptr && *setting != 0 ? std::atoi(setting) : 200;
    fs::create_directories(BENCH_WORK_DIR);

    if (fs::exists(GAME_MODULE)) {
        // A game started, paddles moved, a pause, back to the splash and out.
        explore({"game", GAME_MODULE,
                 "500ms A\n600ms -\n1s UP X\n1400ms -\n1600ms DOWN B\n2s -\n3s START\n3100ms -\n"
                 "3400ms START\n3500ms -\n5s SELECT\n5100ms -\n5500ms SELECT\n5600ms -\n",
                 "12s"},
                seeds);
    } else {
        std::printf("game: not built (%s)\n", GAME_MODULE);
    }
    const fs::path work = BENCH_WORK_DIR;
    const fs::path example = fs::path(SDK_DIR) / "share" / "doc" / "vandro-sdk" / "examples" / "square";
    if (const auto built = buildProject(work / "square", example)) {
        // The square moved, a beep, and START to leave.
        explore({"template", (*built / "square.app").string(),
                 "300ms RIGHT\n800ms DOWN\n1200ms A\n1300ms -\n2s START\n2100ms -\n", "8s"},
                seeds);
    } else {
        std::printf("template: the SDK is not installed, not explored\n");
    }

    // SDL's test programs, each with the build file the SDK tests use.
    const fs::path programs = PROGRAMS_DIR, sdlTests = fs::path(SDL_SOURCE) / "test";
    struct Program {
        std::string folder;
        std::vector<std::string> files; // from SDL's test folder
        std::vector<std::string> modules;
        std::string until;
    };
    const Program sdlPrograms[] = {
        {"testsem", {"testsem.c"}, {"testsem"}, "30s"},
        {"testtimer", {"testtimer.c"}, {"testtimer"}, "30s"},
        {"testerror", {"testerror.c"}, {"testerror"}, "30s"},
        {"torturethread", {"torturethread.c"}, {"torturethread"}, "30s"},
        {"sdl_threads", {"testhread.c", "testlock.c", "threadwin.c", "icon.bmp"},
         {"testhread", "testlock"}, "30s"},
        // POSIX threads: a worker pool over a mutex, a condition, a semaphore,
        // a key and pthread_once.
        {"pthreads", {}, {"pthreads"}, "30s"},
    };
    for (const Program& p : sdlPrograms) {
        std::vector<fs::path> files;
        for (const std::string& f : p.files)
            files.push_back(sdlTests / f);
        const auto built = buildProject(work / p.folder, programs / p.folder, files);
        for (const std::string& m : p.modules) {
            if (built)
                explore({m, (*built / (m + ".app")).string(), "", m == "testlock" ? "5s" : p.until},
                        seeds);
            else
                std::printf("%s: SDL's sources or the SDK are not there, not explored\n", m.c_str());
        }
    }
    return 0;
}
