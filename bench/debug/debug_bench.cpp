// The cost of vandro-sim's debug layer on the game module: host CPU time
// (user + sys) of a run without the heap's guards, with --profile (whose
// stacks go through code without call-frame information by its prologues)
// with --trace (the default trace, which leaves out the runtime's heap
// and lock calls, and --trace-runtime, which writes them too) and with
// --coverage (block counts in the translated code, the game's own sources
// or, with --coverage-all, every library's too), as ratios to a
// plain run of the same input (guards on, as by default), repeated and
// interleaved; and the GDB stub's single steps per second, driven over its
// socket as gdb would.
#include <sim_support/gdb_remote.h>
#include <sim_support/process.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kWork = WORK_DIR;

std::string playScript() {
    const std::string path = kWork + "/play.txt";
    std::ofstream(path) << "0.5s A\n0.6s -\n2s UP\n3s DOWN\n4s -\n";
    return path;
}

double cpuSeconds(const std::vector<std::string>& options) {
    const auto outcome = sim_support::Process(SIMULATOR)
                             .args({"--headless", "--mute", "--until", "10s", "--input",
                                    playScript()})
                             .args(options)
                             .arg(std::string(GAME_DIR) + "/tromble.app")
                             .timeout(600)
                             .run();
    return outcome.cpuSeconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void costs() {
    const std::vector<std::pair<std::string, std::vector<std::string>>> variants = {
        {"plain (heap guards on)", {}},
        {"--heap-guard 0", {"--heap-guard", "0"}},
        {"--profile", {"--profile", kWork + "/game.profile"}},
        {"--trace FILE", {"--trace", kWork + "/game.trace"}},
        {"--trace FILE --trace-runtime", {"--trace", kWork + "/game.trace", "--trace-runtime"}},
        {"--trace-filter fsys_fopen", {"--trace", kWork + "/game.trace", "--trace-filter", "fsys_fopen"}},
        {"--coverage FILE", {"--coverage", kWork + "/game.info"}},
        {"--coverage FILE --coverage-all", {"--coverage", kWork + "/game-all.info", "--coverage-all"}},
    };
    std::vector<std::vector<double>> seconds(variants.size());
    for (int round = 0; round < 3; ++round)
        for (size_t v = 0; v < variants.size(); ++v)
            seconds[v].push_back(cpuSeconds(variants[v].second));
    const double plain = median(seconds[0]);
    std::cout << "Game module, 10 s of play, host CPU time (median of 3):\n";
    for (size_t v = 0; v < variants.size(); ++v) {
        char line[160];
        std::snprintf(line, sizeof line, "  %-32s %7.3f s  x%.2f\n", variants[v].first.c_str(),
                      median(seconds[v]), median(seconds[v]) / plain);
        std::cout << line;
    }
}

void singleSteps() {
    const int port = sim_support::freeLoopbackPort();
    sim_support::Outcome sim;
    std::thread simulator([&] {
        sim = sim_support::Process(SIMULATOR)
                  .args({"--headless", "--mute", "--gdb", std::to_string(port),
                         std::string(GAME_DIR) + "/tromble.app"})
                  .timeout(600)
                  .run();
    });
    sim_support::GdbRemote client(port);
    if (!client.connected()) {
        std::cout << "GDB stub: could not connect\n";
        simulator.join();
        return;
    }
    client.request("?");
    constexpr int kSteps = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
        client.request("vCont;s:b");
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    client.request("k");
    simulator.join();
    char line[200];
    std::snprintf(line, sizeof line,
                  "GDB stub: %d single steps of the game's main task, %.0f steps a second "
                  "(round trips over loopback included; the simulator used %.3f s of CPU)\n",
                  kSteps, kSteps / wall, sim.cpuSeconds);
    std::cout << line;
}

} // namespace

int main() {
    costs();
    singleSteps();
    return 0;
}
