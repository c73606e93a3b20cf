// How long a developer waits from an empty folder to a built module with the
// installed SDK: the template copied out of the SDK, configured with its
// toolchain file and built, a few times over. Prints the wall time and the
// CPU time (user + system) of configure and build, then the template's raw
// and in-memory sizes.
#include "module_size.h"

#include <sim_support/process.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// One build from nothing; nothing when a step fails (its output is printed).
std::optional<Timing> buildOnce(const fs::path& sdk, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(sdk / "share" / "doc" / "vandro-sdk" / "examples" / "square", dir,
             fs::copy_options::recursive);
    const std::vector<std::vector<std::string>> steps = {
        {"-S", dir.string(), "-B", (dir / "build").string(), "-G", "Ninja",
         "-DCMAKE_MAKE_PROGRAM=" NINJA_PROGRAM,
         "-DCMAKE_TOOLCHAIN_FILE=" + (sdk / "cmake" / "vandro-toolchain.cmake").string()},
        {"--build", (dir / "build").string()}};
    Timing timing;
    for (const auto& args : steps) {
        const sim_support::Outcome outcome =
            sim_support::Process(CMAKE_PROGRAM).args(args).mergeErrors().timeout(600).run();
        if (outcome.status != 0) {
            std::fprintf(stderr, "bench_sdk: cmake %s failed:\n%s\n", args[0].c_str(),
                         outcome.out.c_str());
            return std::nullopt;
        }
        timing.wall += outcome.seconds;
        timing.cpu += outcome.cpuSeconds;
    }
    return timing;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    const fs::path sdk = SDK_DIR;
    const fs::path dir = fs::temp_directory_path() / ("vandro-sdk-bench-" + std::to_string(getpid()));
    const int runs = 3;
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const auto timing = buildOnce(sdk, dir);
        if (!timing) {
            fs::remove_all(dir);
            return 1;
        }
        wall.push_back(timing->wall);
        cpu.push_back(timing->cpu);
    }
    std::printf("SDK: empty folder to built template module (configure + build), median of %d\n",
                runs);
    std::printf("  wall time             %8.2f s\n", median(wall));
    std::printf("  CPU time (user+sys)   %8.2f s\n", median(cpu));
    if (const auto size = moduleSize(dir / "build" / "square.app")) {
        std::printf("Template module square.app\n");
        std::printf("  raw image             %8llu bytes\n",
                    static_cast<unsigned long long>(size->raw));
        std::printf("  in memory             %8llu bytes\n",
                    static_cast<unsigned long long>(size->inMemory));
    }
    fs::remove_all(dir);
    return 0;
}
