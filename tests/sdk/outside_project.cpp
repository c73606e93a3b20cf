/*
 * Gives each test a scratch project folder in the system's temporary folder, and runs cmake, the
 * build and vandro-sim on it, each capped at 300 seconds. Each run returns a sim_support::Outcome,
 * which the caller checks and prints with describe. The folder is emptied when made and removed on
 * destruction unless keep() was called. wavSamples and firstSound read back the sound a headless
 * run wrote.
 */
#include "outside_project.h"

#include <sim_support/files.h>

#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;

namespace sdk_test {

// The process id in the name keeps test programs that run at once apart. Any folder already at
// that path, such as one kept by an earlier run, is removed first.
OutsideProject::OutsideProject(const std::string& name)
    : dir_(fs::temp_directory_path() /
           ("vandro-sdk-test-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

OutsideProject::~OutsideProject() {
    if (!keep_) {
        std::error_code ignored;
        // The error_code overload keeps a removal failure from throwing out of the destructor.
        fs::remove_all(dir_, ignored);
    }
}

void OutsideProject::copyFolder(const fs::path& from) {
    // Copying a directory into an existing one copies its entries, so the tree's files land
    // directly in dir_ and replace files of the same name.
    fs::copy(from, dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void OutsideProject::copyFile(const fs::path& from, const std::string& as) {
    if (!fs::exists(from))
        throw std::runtime_error("missing input " + from.string());
    fs::copy_file(from, dir_ / as, fs::copy_options::overwrite_existing);
}

sim_support::Outcome OutsideProject::configure(const fs::path& sdk,
                                               const std::vector<std::string>& options) const {
    return sim_support::Process(CMAKE_PROGRAM)
        .args({"-S", dir_.string(), "-B", buildDir().string(), "-G", "Ninja",
               "-DCMAKE_MAKE_PROGRAM=" NINJA_PROGRAM,
               "-DCMAKE_TOOLCHAIN_FILE=" + (sdk / "cmake" / "vandro-toolchain.cmake").string()})
        .args(options)
        .mergeErrors()
        .timeout(300)
        .run();
}

sim_support::Outcome OutsideProject::build() const {
    return sim_support::Process(CMAKE_PROGRAM)
        .args({"--build", buildDir().string()})
        .mergeErrors()
        .timeout(300)
        .run();
}

sim_support::Outcome OutsideProject::run(const fs::path& sdk, const std::string& module,
                                         const std::vector<std::string>& options) const {
    // Without mergeErrors the simulator's error output stays in err, which describe appends after
    // out.
    return sim_support::Process(sdk / "bin" / "vandro-sim")
        .args({"--headless", "--until", "120s", "--report", (dir_ / "report.json").string()})
        .args(options)
        .arg((buildDir() / module).string())
        .timeout(300)
        .run();
}

std::string describe(const sim_support::Outcome& outcome) {
    std::string text = "status " + std::to_string(outcome.status);
    if (outcome.timedOut)
        text += " (timed out)";
    if (!outcome.started())
        text += " (" + outcome.problem + ")";
    return text + "\n" + outcome.out + outcome.err;
}

sim_support::Outcome runIn(const fs::path& dir, const fs::path& program,
                           const std::vector<std::string>& args) {
    return sim_support::Process(program).args(args).workDir(dir).mergeErrors().timeout(300).run();
}

std::vector<int16_t> wavSamples(const fs::path& path) {
    const std::string bytes = sim_support::readFile(path);
    std::vector<int16_t> samples;
    // A file of 44 bytes or fewer holds no samples. An odd last byte is dropped by the division.
    if (bytes.size() <= 44)
        return samples;
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

std::optional<double> firstSound(const std::vector<int16_t>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0)
            return static_cast<double>(i / 2) / 44100.0;
    }
    return std::nullopt;
}

} // namespace sdk_test
