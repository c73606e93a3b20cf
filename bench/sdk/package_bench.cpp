// What `./tromble package` writes and what it costs: the packages made into a
// temporary folder (wall and CPU time), then the size of each, the Debian
// package's installed size, and the SDK folder's size for comparison.
#include <sim_support/process.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts regular files only; a symlink is skipped even when it points to a file, so its target is
// not counted twice. A missing dir makes the iterator throw.
uintmax_t folderBytes(const fs::path& dir) {
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && !entry.is_symlink())
            total += entry.file_size();
    }
    return total;
}

// Splits a semicolon-separated list and drops empty items, so "a;;b" gives {"a", "b"}.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        // find returns npos for the last item, which the min clamps to the text's end.
        const size_t end = std::min(text.find(';', start), text.size());
        if (end > start)
            out.push_back(text.substr(start, end - start));
        // After the last item start passes the end, which ends the loop.
        start = end + 1;
    }
    return out;
}

} // namespace

int main() {
    // The process id keeps concurrent benches out of each other's folder, and the folder is
    // cleared in case a previous run left it behind.
    const fs::path out = fs::temp_directory_path() / ("vandro-package-bench-" + std::to_string(getpid()));
    fs::remove_all(out);
    std::vector<std::string> args = words(PACKAGE_OPTIONS);
    // CMake reads -D definitions only before -P, so OUT and the options precede the script.
    args.push_back("-DOUT=" + out.string());
    args.push_back("-P");
    args.push_back(PACKAGE_SCRIPT);
    const sim_support::Outcome made =
        sim_support::Process(CMAKE_PROGRAM).args(args).mergeErrors().timeout(1800).run();
    if (made.status != 0) {
        std::printf("packaging failed:\n%s\n", made.out.c_str());
        fs::remove_all(out);
        return 1;
    }
    std::printf("SDK packages (./tromble package)\n");
    std::printf("  making both: %.1f s wall, %.1f s CPU\n", made.seconds, made.cpuSeconds);
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        std::printf("  %-44s %8.1f KiB\n", name.c_str(), entry.file_size() / 1024.0);
        // Only files ending in .deb are asked for their Installed-Size field.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) {
            const sim_support::Outcome field =
                sim_support::Process("/usr/bin/dpkg-deb")
                    .args({"-f", entry.path().string(), "Installed-Size"})
                    .run();
            // Prints the field's first output line, which is empty when dpkg-deb printed nothing.
            std::printf("  %-44s %8s KiB\n", "  installed", field.out.substr(0, field.out.find('\n')).c_str());
        }
    }
    std::printf("  %-44s %8.1f KiB\n", "the SDK folder (build/sdk, unstripped)",
                folderBytes(SDK_DIR) / 1024.0);
    fs::remove_all(out);
    return 0;
}
