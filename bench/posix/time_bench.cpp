// What the runtime's time functions cost a module, in guest instructions a
// call: the module time_calls makes COUNT calls of one function, as its file
// name says; runs of 0 and of 1,000 calls take start-up and exit out.
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kCalls = 1000;

// The guest instructions of one run; nothing when it failed.
std::optional<int64_t> instructions(const std::string& what, int calls) {
    const fs::path dir = fs::path(WORK_DIR) / "time";
    fs::create_directories(dir);
    const fs::path module = dir / (what + "_" + std::to_string(calls) + ".app");
    fs::copy_file(fs::path(CONSOLE_DIR) / "tests/module/time/time_calls.app", module,
                  fs::copy_options::overwrite_existing);
    const fs::path report = dir / "run.json";
    const sim_support::Outcome outcome =
        sim_support::Process(SIMULATOR)
            .args({"--headless", "--mute", "--until", "600s", "--report", report.string(),
                   module.string()})
            .mergeErrors()
            .run();
    if (outcome.status != calls % 256) {
        std::fprintf(stderr, "bench_time: %d calls of %s ended with %d:\n%s\n", calls,
                     what.c_str(), outcome.status, outcome.out.c_str());
        return std::nullopt;
    }
    return sim_support::Report::load(report).integer("instructions");
}

} // namespace

int main() {
    std::printf("Guest instructions a call (%d calls, less a run without them):\n", kCalls);
    int failed = 0;
    for (const char* what : {"gettimeofday", "clock_gettime", "nanosleep"}) {
        const auto none = instructions(what, 0);
        const auto many = instructions(what, kCalls);
        if (!none || !many) {
            ++failed;
            continue;
        }
        std::printf("  %-34s %8.1f%s\n", what, static_cast<double>(*many - *none) / kCalls,
                    std::string(what) == "nanosleep" ? "  (1 ms: a tick's sleep)" : "");
    }
    return failed;
}
