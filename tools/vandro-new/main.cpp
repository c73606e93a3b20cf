// vandro-new NAME [FOLDER]: writes a new module project that builds, plays and
// passes its own test at once: CMakeLists.txt over find_package(VandroSDK), a
// main.c, its generated assets, a scenario test with an expected picture, and
// an editor configuration for debugging through vandro-sim --gdb.
#include "assets.h"
#include "project_files.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Printed to standard output for --help and to standard error on a usage error.
const char* const kUsage = R"(Usage: vandro-new NAME [FOLDER]

Writes a new console module project named NAME into FOLDER (default: ./NAME),
which must not exist or be empty:
  CMakeLists.txt       find_package(VandroSDK), the module, its test
  main.c               opens the screen, draws, reads the buttons, beeps
  assets/              sprite.bmp and beep.wav, copied beside the module
  tests/               scenarios.txt (vandro-sim --batch), input scripts and
                       the picture the first scenario expects
  .vscode/             build, and debug with gdb-multiarch through --gdb

Then:
  cd FOLDER && cmake -B build && cmake --build build && ctest --test-dir build
NAME: letters, digits, '_' and '-', starting with a letter.
)";

// The name replaces @NAME@ in CMake target names, file names and JSON text, so it is kept to at
// most 64 letters, digits, '_' and '-', starting with a letter.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    }
    return true;
}

// The SDK this program belongs to: the folder above its bin/.
fs::path sdkRoot() {
    std::error_code error;
    // Resolves this program's own path through /proc. On failure the SDK path is empty, @SDK@
    // becomes an empty string and the generated CMakeLists.txt falls back to its other candidates.
    const fs::path self = fs::canonical("/proc/self/exe", error);
    if (error)
        return {};
    // Two levels up: <sdk>/bin/vandro-new gives <sdk>.
    return self.parent_path().parent_path();
}

void writeText(const fs::path& path, const std::string& text) {
    // Creates parent folders such as .vscode and tests first.
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

void writeProject(const std::string& name, const fs::path& folder) {
    // The text files come from projectFiles; the binary assets follow, drawn from the same Layout.
    for (const vandro_new::TextFile& file : vandro_new::projectFiles(name, sdkRoot().string()))
        writeText(folder / file.path, file.text);
    using vandro_new::Layout;
    fs::create_directories(folder / "assets");
    fs::create_directories(folder / "tests" / "expected");
    vandro_new::writeBmp(folder / "assets" / "sprite.bmp", vandro_new::sprite());
    vandro_new::writeBeepWav(folder / "assets" / "beep.wav");
    // tests/play.keys: RIGHT twice, DOWN once, A once, all over by 1.5 s.
    vandro_new::writePng(folder / "tests" / "expected" / "moved.png",
                         vandro_new::screen(Layout::kStartColumn + 2, Layout::kStartRow + 1, 1));
}

} // namespace

int main(int argc, char** argv) {
    // The arguments after the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // NAME is required and FOLDER is optional, so only one or two arguments are accepted.
    if (args.empty() || args.size() > 2) {
        std::cerr << kUsage;
        return 64;
    }
    const std::string& name = args[0];
    if (!validName(name)) {
        std::cerr << "vandro-new: '" << name
                  << "' cannot name a module: letters, digits, '_' and '-', starting with a "
                     "letter\n";
        return 64;
    }
    // Made absolute so the printed cd command works from anywhere.
    const fs::path folder = fs::absolute(args.size() > 1 ? fs::path(args[1]) : fs::path(name));
    std::error_code error;
    // With error codes nothing throws here. An error makes exists false, and the writing below
    // then reports the problem. An existing empty folder is accepted.
    if (fs::exists(folder, error) &&
        (!fs::is_directory(folder, error) || !fs::is_empty(folder, error))) {
        std::cerr << "vandro-new: " << folder.string()
                  << " already exists and is not an empty folder; nothing written\n";
        return 73;
    }
    // Any failure while writing ends with status 73 and leaves whatever was already written in
    // place.
    try {
        fs::create_directories(folder);
        writeProject(name, folder);
    } catch (const std::exception& e) {
        std::cerr << "vandro-new: " << e.what() << "\n";
        return 73;
    }
    std::cout << "vandro-new: wrote " << folder.string() << "\n"
              << "  cd " << folder.string()
              << " && cmake -B build && cmake --build build && ctest --test-dir build\n";
    return 0;
}
