// What the runtime's C library costs a module, in guest instructions and
// bytes: the module posix_listing lists a folder of 0 and of 1,000 files
// (the difference is the listing's own cost, start-up and exit taken out),
// and the sizes of a C hello world, the runtime's smallest module and the
// game are printed.
#include "module_size.h"

#include <sim_support/process.h>
#include <sim_support/report.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kConsole = CONSOLE_DIR;

// The guest instructions of one run of the listing module beside `files`
// files; nothing when the run failed.
std::optional<int64_t> listingRun(int files) {
    const fs::path dir = fs::path(WORK_DIR) / ("listing-" + std::to_string(files));
    fs::remove_all(dir);
    fs::create_directories(dir / "many");
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%04d.dat", i);
        std::ofstream(dir / "many" / name) << i;
    }
    const fs::path module = dir / "posix_listing.app";
    fs::copy_file(kConsole / "tests/module/posix/posix_listing.app", module);
    const fs::path report = dir / "run.json";
    const sim_support::Outcome outcome =
        sim_support::Process(SIMULATOR)
            .args({"--headless", "--mute", "--until", "600s", "--report", report.string(),
                   module.string()})
            .mergeErrors()
            .run();
    // The module's result is the entries it found, modulo 256: the files and "." and "..".
    if (outcome.status != (files + 2) % 256) {
        std::fprintf(stderr, "bench_posix: listing %d files ended with %d:\n%s\n", files,
                     outcome.status, outcome.out.c_str());
        return std::nullopt;
    }
    return sim_support::Report::load(report).integer("instructions");
}

void printSize(const char* what, const fs::path& image) {
    const auto size = moduleSize(image);
    if (!size) {
        std::printf("%-34s (not built)\n", what);
        return;
    }
    std::printf("%-34s raw %8llu bytes, in memory %8llu bytes\n", what,
                static_cast<unsigned long long>(size->raw),
                static_cast<unsigned long long>(size->inMemory));
}

} // namespace

int main() {
    const auto none = listingRun(0);
    const auto many = listingRun(1000);
    if (!none || !many)
        return 1;
    std::printf("Listing a folder (opendir, readdir of every entry, closedir):\n");
    std::printf("  module with an empty folder       %10lld guest instructions\n",
                static_cast<long long>(*none));
    std::printf("  module with 1,000 files           %10lld guest instructions\n",
                static_cast<long long>(*many));
    std::printf("  the 1,000 entries                 %10lld guest instructions (%.0f an entry)\n",
                static_cast<long long>(*many - *none),
                static_cast<double>(*many - *none) / 1000.0);
    std::printf("Module sizes:\n");
    printSize("  C hello world (hello_c.app)", kConsole / "tests/module/posix/hello_c.app");
    printSize("  smallest module (hello.app)", kConsole / "tests/module/hello.app");
    printSize("  the game (tromble.app)", kConsole / "game/tromble.app");
    return 0;
}
