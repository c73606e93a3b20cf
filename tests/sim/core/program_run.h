// Runs the ARM test programs on a whole machine with a recording host.
#pragma once

#include "vandro/sim/host_io.h"
#include "vandro/sim/machine.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace simtest {

// The host side as the tests see it: keys from a function of time, and
// everything the console puts out kept for inspection.
class RecordingHost : public vandro::sim::HostIo {
  public:
    struct Frame {
        uint64_t micros;
        uint64_t number;
        std::vector<uint32_t> pixels;
    };

    std::function<vandro::sim::KeyState(uint64_t)> keysAt = [](uint64_t) {
        return vandro::sim::KeyState{};
    };
    std::vector<Frame> flushed;
    std::vector<uint64_t> shownAt;
    std::vector<int16_t> samples; // stereo
    std::vector<uint64_t> soundAt;
    uint32_t rate = 0;

    vandro::sim::KeyState keys(uint64_t micros) override { return keysAt(micros); }
    void frameFlushed(const uint32_t* pixels, uint64_t number, uint64_t micros) override {
        flushed.push_back({micros, number, std::vector<uint32_t>(pixels, pixels + 320 * 240)});
    }
    void panelShows(const uint32_t*, uint64_t micros) override { shownAt.push_back(micros); }
    void sound(const int16_t* s, size_t frames, uint32_t r, uint64_t micros) override {
        samples.insert(samples.end(), s, s + frames * 2);
        soundAt.push_back(micros);
        rate = r;
    }
};

// A fresh folder that holds one program under a chosen name; removed after.
class ProgramFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();
    const std::filesystem::path& path() const { return path_; }
    // False when the console tree has not built the program.
    bool install(const std::string& program, const std::string& asName);

  private:
    std::filesystem::path path_;
};

struct ProgramRun {
    vandro::sim::RunEnd end;
    vandro::sim::RunStats stats;
    std::string log;
    std::vector<std::string> failedChecks() const; // the program's "FAIL" lines
};

std::filesystem::path programImage(const std::string& program);
std::vector<uint8_t> readImage(const std::filesystem::path& path);

// Loads `folder/fileName` and runs it to its end (a 60 s limit by default).
ProgramRun runProgram(const ProgramFolder& folder, const std::string& fileName, RecordingHost& host,
                      vandro::sim::Settings settings = {});

} // namespace simtest

// Skips the test when the program has not been built.
#define INSTALL_OR_SKIP(folder, program, name)                                                     \
    if (!(folder).install(program, name))                                                          \
    GTEST_SKIP() << "build the console tree first: " << simtest::programImage(program)
