// Runs the audio test modules headless in vandro-sim and checks what they
// leave behind: their result (the number of failed checks inside), the tasks
// still alive, the underruns, and the sound the wave-out device played.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sim_support/files.h>
#include <sim_support/process.h>
#include <sim_support/report.h>

namespace {

struct ModuleRun {
    int status = -1;
    sim_support::Report report;
    std::string reportText; // as written, for failure messages
    std::string output;     // what the module wrote to the serial line
    std::vector<int16_t> samples;
    int channels = 0;
};

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    }
    return v;
}

// The PCM samples of a 16-bit WAV file, and its channel count.
void readWav(const std::string& bytes, ModuleRun& run) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) {
        return;
    }
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        uint32_t size = le32(bytes, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            run.channels = static_cast<uint8_t>(bytes[body + 2]);
        } else if (id == "data") {
            size_t n = std::min<size_t>(size, bytes.size() - body) / 2;
            for (size_t i = 0; i < n; ++i) {
                run.samples.push_back(
                    static_cast<int16_t>(static_cast<uint8_t>(bytes[body + 2 * i]) |
                                         (static_cast<uint8_t>(bytes[body + 2 * i + 1]) << 8)));
            }
        }
        at = body + size + (size & 1);
    }
}

ModuleRun runModule(const std::string& name) {
    const std::string base = std::string(AUDIO_TEST_OUT) + "/" + name;
    const std::string module = std::string(AUDIO_MODULES_DIR) + "/" + name + ".app";
    std::remove((base + ".json").c_str());
    std::remove((base + ".wav").c_str());
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--until", "120s", "--report", base + ".json", "--wav", base + ".wav",
              module});
    const sim_support::Outcome outcome = sim.run();
    ModuleRun run;
    run.status = outcome.status;
    run.reportText = sim_support::readFile(base + ".json");
    run.report = sim_support::Report::load(base + ".json");
    run.output = outcome.err;
    readWav(sim_support::readFile(base + ".wav"), run);
    return run;
}

long long reportNumber(const ModuleRun& run, const std::string& key) {
    if (!run.report.number(key)) {
        ADD_FAILURE() << "no " << key << " in the report: " << run.reportText;
        return -1;
    }
    return run.report.integer(key);
}

// A module's run passed its own checks and left no engine task behind.
void expectCleanEnd(const ModuleRun& run) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(reportNumber(run, "result"), 0);
    EXPECT_EQ(reportNumber(run, "tasks_alive"), 0) << "a task outlived AppMain";
    EXPECT_EQ(reportNumber(run, "heap_blocks_held"), 0);
}

// Runs of equal values in one channel: (value, length in frames).
std::vector<std::pair<int16_t, size_t>> runsOf(const ModuleRun& run) {
    std::vector<std::pair<int16_t, size_t>> runs;
    for (size_t i = 0; i < run.samples.size(); i += run.channels) {
        int16_t v = run.samples[i];
        if (runs.empty() || runs.back().first != v) {
            runs.push_back({v, 0});
        }
        ++runs.back().second;
    }
    return runs;
}

TEST(AudioModules, EngineTasksPauseCloseAndFailedStartsOnTheKernel) {
    ModuleRun run = runModule("audio_engine");
    expectCleanEnd(run);
}

// Two cleared buffers go out before the first data; from then on every
// buffer the client filled is played once, in the order it was filled.
TEST(AudioModules, EngineHandsEveryFilledBufferOverOnceAndInOrder) {
    ModuleRun run = runModule("audio_stream");
    expectCleanEnd(run);
    EXPECT_EQ(reportNumber(run, "audio_underruns"), 0);
    ASSERT_EQ(run.channels, 2);
    for (size_t i = 0; i + 1 < run.samples.size(); i += 2) {
        ASSERT_EQ(run.samples[i], run.samples[i + 1]) << "frame " << i / 2;
    }

    const size_t frames = 1024;
    auto runs = runsOf(run);
    ASSERT_GE(runs.size(), 2u);
    // The WAV starts at virtual time 0: its first run of silence is the time
    // before the first buffer, then the two cleared buffers.
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_GE(runs[0].second, 2 * frames) << "the two buffers cleared at start";
    for (size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, static_cast<int16_t>(i)) << "run " << i;
        EXPECT_EQ(runs[i].second, frames) << "run " << i;
    }
    EXPECT_GE(runs.size(), 30u) << "buffers played";
}

// The callback's 8-bit samples reach the device converted to 16 bits, and
// nothing else reaches it but the silence of SDL's pauses.
TEST(AudioModules, DriverConvertsLocksAndClosesInsideSdl) {
    ModuleRun run = runModule("audio_driver");
    expectCleanEnd(run);
    ASSERT_EQ(run.channels, 2);
    size_t converted = 0;
    for (size_t i = 0; i < run.samples.size(); ++i) {
        int16_t v = run.samples[i];
        ASSERT_TRUE(v == 0 || v == 16384) << "sample " << i << " is " << v;
        converted += v == 16384 ? 1 : 0;
    }
    EXPECT_GT(converted, 0u);
}

} // namespace
