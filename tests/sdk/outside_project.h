// A project folder outside the source tree, configured and built with the
// installed SDK, whose modules run headless in the SDK's vandro-sim.
#pragma once

#include <sim_support/process.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sdk_test {

class OutsideProject {
  public:
    // A fresh, empty folder named after `name` in the system's temporary folder.
    explicit OutsideProject(const std::string& name);
    ~OutsideProject();
    OutsideProject(const OutsideProject&) = delete;
    OutsideProject& operator=(const OutsideProject&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path buildDir() const { return dir_ / "build"; }

    // Copies a folder's files, or one file under another name, into the project.
    void copyFolder(const std::filesystem::path& from);
    void copyFile(const std::filesystem::path& from, const std::string& as);

    // cmake with the SDK's toolchain file (and any further options), then
    // cmake --build.
    sim_support::Outcome configure(const std::filesystem::path& sdk,
                                   const std::vector<std::string>& options = {}) const;
    sim_support::Outcome build() const;

    // vandro-sim --headless on a module of the build folder, from the SDK.
    sim_support::Outcome run(const std::filesystem::path& sdk, const std::string& module,
                             const std::vector<std::string>& options) const;

    // Keeps the folder after the test, to look at what went wrong.
    void keep() { keep_ = true; }

  private:
    std::filesystem::path dir_;
    bool keep_ = false;
};

// What a failed step printed, for the failure message.
std::string describe(const sim_support::Outcome& outcome);

// A program run in `dir` (merged output, five minutes at most), as a
// developer types it in a terminal there.
sim_support::Outcome runIn(const std::filesystem::path& dir, const std::filesystem::path& program,
                           const std::vector<std::string>& args);

// The 16-bit samples of a canonical WAV file (44-byte header) as vandro-sim
// writes it, and the time of the first that is not silent (44100 Hz stereo).
std::vector<int16_t> wavSamples(const std::filesystem::path& path);
std::optional<double> firstSound(const std::vector<int16_t>& samples);

} // namespace sdk_test
