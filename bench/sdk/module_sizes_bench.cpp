// What a module pays for the libraries: small modules (bench/sdk/sizes)
// built through the installed SDK with its defaults, from a folder outside the
// tree, beside the template of examples/square and the game itself. Prints
// each image's raw and in-memory size, and for the small ones the most heap
// they held at once when run.
#include "module_size.h"

#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies the project into dir and builds it; `option`, when given, is added
// to the arguments of its vandro_add_module.
bool buildProject(const fs::path& sdk, const fs::path& source, const fs::path& dir,
                  const std::string& option = "") {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(source, dir, fs::copy_options::recursive);
    if (!option.empty()) {
        std::string lists = sim_support::readFile(dir / "CMakeLists.txt");
        const size_t call = lists.find("vandro_add_module(");
        const size_t end = call == std::string::npos ? call : lists.find(')', call);
        if (end == std::string::npos)
            return false;
        lists.insert(end, " " + option);
        std::ofstream(dir / "CMakeLists.txt") << lists;
    }
    const std::vector<std::vector<std::string>> steps = {
        {"-S", dir.string(), "-B", (dir / "build").string(), "-G", "Ninja",
         "-DCMAKE_MAKE_PROGRAM=" NINJA_PROGRAM,
         "-DCMAKE_TOOLCHAIN_FILE=" + (sdk / "cmake" / "vandro-toolchain.cmake").string()},
        {"--build", (dir / "build").string()}};
    for (const auto& args : steps) {
        const sim_support::Outcome outcome =
            sim_support::Process(CMAKE_PROGRAM).args(args).mergeErrors().timeout(600).run();
        if (outcome.status != 0) {
            std::fprintf(stderr, "bench_module_sizes: cmake %s failed:\n%s\n", args[0].c_str(),
                         outcome.out.c_str());
            return false;
        }
    }
    return true;
}

// The most the module held of the heap at once, run headless to its end in
// the SDK's vandro-sim; -1 when the run gave no figure.
long long heapPeak(const fs::path& sdk, const fs::path& image) {
    const fs::path report = image.string() + ".json";
    const sim_support::Outcome outcome =
        sim_support::Process(sdk / "bin" / "vandro-sim")
            .args({"--headless", "--mute", "--until", "30s", "--report", report.string(),
                   image.string()})
            .mergeErrors()
            .timeout(120)
            .run();
    if (outcome.status != 0)
        return -1;
    return sim_support::Report::load(report).integer("heap_peak_bytes");
}

void printSize(const char* what, const fs::path& image, long long peak) {
    if (const auto size = moduleSize(image))
        std::printf("  %-44s %9llu %9llu %9lld\n", what,
                    static_cast<unsigned long long>(size->raw),
                    static_cast<unsigned long long>(size->inMemory), peak);
    else
        std::printf("  %-44s (not built)\n", what);
}

} // namespace

int main() {
    const fs::path sdk = SDK_DIR;
    const fs::path work =
        fs::temp_directory_path() / ("vandro-sizes-bench-" + std::to_string(getpid()));
    const fs::path sizes = work / "sizes";
    const fs::path square = work / "square";
    const fs::path squareNoExceptions = work / "square-no-exceptions";
    const fs::path template_ = sdk / "share" / "doc" / "vandro-sdk" / "examples" / "square";
    const bool built = buildProject(sdk, SIZES_DIR, sizes) &&
                       buildProject(sdk, template_, square) &&
                       buildProject(sdk, template_, squareNoExceptions, "NO_EXCEPTIONS");
    if (!built) {
        fs::remove_all(work);
        return 1;
    }
    std::printf("Module sizes in bytes (SDK defaults: Release, C++ with exceptions and RTTI)\n");
    std::printf("  %-44s %9s %9s %9s\n", "module", "raw", "in memory", "heap peak");
    const std::vector<std::pair<const char*, const char*>> modules = {
        {"C hello world (printf)", "c_hello"},
        {"C++, empty main (library linked, unused)", "cxx_empty"},
        {"C++ hello world (printf), no <iostream>", "cxx_hello"},
        {"C++ one throw and catch", "cxx_throw"},
        {"C++ string, vector, map, sort", "cxx_containers"},
        {"C++ hello world with <iostream>", "cxx_iostream"},
        {"C hello world from a POSIX thread, under a mutex", "c_pthread"},
    };
    for (const auto& [what, name] : modules) {
        const fs::path image = sizes / "build" / (std::string(name) + ".app");
        printSize(what, image, heapPeak(sdk, image));
    }
    // These two wait for buttons: their heap is not measured here.
    printSize("template (examples/square, C, SDL)", square / "build" / "square.app", -1);
    printSize("template with NO_EXCEPTIONS", squareNoExceptions / "build" / "square.app", -1);
    printSize("the game (tromble.app, NO_EXCEPTIONS)", fs::path(GAME_MODULE), -1);
    std::printf("  (heap peak: the most the module held at once, run to its end; -1: not run)\n");
    fs::remove_all(work);
    return 0;
}
