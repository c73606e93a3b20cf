// Modules built the way a developer outside this repository builds them: a
// copy of a project in a temporary folder, configured with only the installed
// SDK, linked through vandro_add_module and run headless in the SDK's
// vandro-sim, each judged by its own verdict.
#include "outside_project.h"

#include <frame.h>
#include <sim_support/files.h>
#include <sim_support/report.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sdk_test::describe;
using sdk_test::OutsideProject;

namespace {

const fs::path kSdk = SDK_DIR;

// Configures and builds; false (with the reason recorded) when either fails.
void configureAndBuild(const OutsideProject& project, const fs::path& sdk) {
    const sim_support::Outcome configured = project.configure(sdk);
    ASSERT_EQ(configured.status, 0) << "configure: " << describe(configured);
    const sim_support::Outcome built = project.build();
    ASSERT_EQ(built.status, 0) << "build: " << describe(built);
}

// The 16-bit samples of a canonical WAV file (44-byte header) as vandro-sim writes it.
std::vector<int16_t> wavSamples(const fs::path& path) {
    const std::string bytes = sim_support::readFile(path);
    std::vector<int16_t> samples;
    if (bytes.size() <= 44)
        return samples;
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// Seconds into the sound of its first sample that is not silent (44100 Hz stereo).
std::optional<double> firstSound(const std::vector<int16_t>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0)
            return static_cast<double>(i / 2) / 44100.0;
    }
    return std::nullopt;
}

// A 16-bit mono WAV file of a tone: long enough to fill several of the sound
// engine's buffers, which a sound shorter than one may never reach before a
// program that closes audio when the mixer is done.
void writeTone(const fs::path& path, double seconds) {
    const uint32_t rate = 22050;
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string wav = "RIFF....WAVEfmt ";
    auto put = [&wav](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += static_cast<char>(value >> (8 * i));
    };
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(static_cast<uint16_t>((i / 25) % 2 ? 8000 : -8000), 2); // 441 Hz square wave
    const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = static_cast<char>(riff >> (8 * i));
    std::ofstream(path, std::ios::binary) << wav;
}

std::optional<game_e2e::Box> boundsOf(const game_e2e::Frame& frame, uint32_t rgb,
                                      const game_e2e::Box& area) {
    int x0 = area.x + area.w, y0 = area.y + area.h, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (frame.at(x, y) == rgb) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return std::nullopt;
    return game_e2e::Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// ---- the template ----

// The template, copied from the SDK's documentation folder, built with a copy
// of the SDK moved elsewhere (nothing may point back into the build), then
// played: RIGHT held for a second moves the square, A beeps, START ends.
TEST(SdkTemplate, BuildsWithAMovedSdkAndPlaysHeadless) {
    OutsideProject moved("moved-sdk");
    moved.copyFolder(kSdk);
    const fs::path sdk = moved.dir();
    OutsideProject project("template");
    project.copyFolder(sdk / "share" / "doc" / "vandro-sdk" / "examples" / "square");
    ASSERT_NO_FATAL_FAILURE(configureAndBuild(project, sdk));

    const std::string ninja = sim_support::readFile(project.buildDir() / "build.ninja");
    EXPECT_EQ(ninja.find(kSdk.string()), std::string::npos)
        << "the project's build refers to the SDK's original place";
    EXPECT_EQ(ninja.find("/build/console"), std::string::npos)
        << "the project's build refers to the console tree";

    std::ofstream(project.dir() / "keys.txt") << "400ms RIGHT\n1400ms -\n1500ms A\n1600ms -\n"
                                                 "2500ms START\n2600ms -\n";
    const fs::path shot = project.dir() / "shot.png";
    const fs::path wav = project.dir() / "sound.wav";
    const sim_support::Outcome run = project.run(
        sdk, "square.app",
        {"--input", (project.dir() / "keys.txt").string(), "--screenshot",
         "1450ms:" + shot.string(), "--wav", wav.string()});
    ASSERT_EQ(run.status, 0) << describe(run); // 10..15 name the step that failed
    const sim_support::Report report = sim_support::Report::load(project.dir() / "report.json");
    EXPECT_EQ(report.integer("heap_blocks_held"), 0);

    const game_e2e::Frame frame = game_e2e::Frame::load(shot);
    ASSERT_TRUE(frame.valid());
    const auto square = boundsOf(frame, 0xFF0000, {0, 0, 320, 240});
    ASSERT_TRUE(square);
    EXPECT_EQ(square->w, 24);
    EXPECT_EQ(square->h, 24);
    EXPECT_EQ(square->y, 108) << "only RIGHT was held";
    EXPECT_GT(square->x, 148 + 60) << "a second of RIGHT moves it well to the right";
    const auto text = boundsOf(frame, 0xFFFFFF, {0, 0, 320, 40});
    ASSERT_TRUE(text) << "the line of message.txt is not drawn";
    EXPECT_GT(text->w, 60);

    const auto sound = firstSound(wavSamples(wav));
    ASSERT_TRUE(sound) << "A played no sound";
    EXPECT_GE(*sound, 1.5) << "sound before A was pressed";
    EXPECT_LT(*sound, 1.7);
}

// The usual first mistake, configuring with the desktop's compiler, is refused
// with the toolchain file to use instead.
TEST(SdkTemplate, ConfiguringWithoutTheToolchainNamesIt) {
    OutsideProject project("no-toolchain");
    project.copyFolder(kSdk / "share" / "doc" / "vandro-sdk" / "examples" / "square");
    const sim_support::Outcome configured =
        sim_support::Process(CMAKE_PROGRAM)
            .args({"-S", project.dir().string(), "-B", project.buildDir().string(), "-G",
                   "Ninja", "-DCMAKE_MAKE_PROGRAM=" NINJA_PROGRAM,
                   "-DCMAKE_PREFIX_PATH=" + kSdk.string()})
            .mergeErrors()
            .timeout(300)
            .run();
    EXPECT_NE(configured.status, 0);
    EXPECT_NE(configured.out.find("vandro-toolchain.cmake"), std::string::npos) << configured.out;
}

// ---- programs from Debian's sources ----

struct ForeignProgram {
    std::string name;    // the test's name
    std::string project; // folder under tests/sdk/programs
    std::vector<std::pair<fs::path, std::string>> files; // copied into the project
    std::string module;
    std::vector<std::string> options; // for vandro-sim
    // A line the program prints when it passes; its project links the
    // module with CONSOLE_STDIO, so it reaches vandro-sim's standard error.
    std::string prints;
    // Writes inputs into the project before it is configured.
    std::function<void(const OutsideProject&)> prepare;
    // What the program left beside it, beyond its verdict.
    std::function<void(const OutsideProject&)> check;
};

void PrintTo(const ForeignProgram& program, std::ostream* out) { *out << program.name; }

class SdkForeignProgram : public ::testing::TestWithParam<ForeignProgram> {};

TEST_P(SdkForeignProgram, BuildsUnchangedAndPasses) {
    const ForeignProgram& program = GetParam();
    OutsideProject project(program.name);
    project.copyFolder(fs::path(PROGRAMS_DIR) / program.project);
    for (const auto& [from, as] : program.files)
        project.copyFile(from, as);
    if (program.prepare)
        program.prepare(project);
    ASSERT_NO_FATAL_FAILURE(configureAndBuild(project, kSdk));

    std::vector<std::string> options = program.options;
    for (auto& option : options) {
        const std::string marker = "{dir}";
        if (const size_t at = option.find(marker); at != std::string::npos)
            option.replace(at, marker.size(), project.dir().string());
    }
    const sim_support::Outcome run = project.run(kSdk, program.module + ".app", options);
    EXPECT_EQ(run.status, 0) << describe(run);
    EXPECT_NE(run.err.find(program.prints), std::string::npos)
        << "expected \"" << program.prints << "\" on the debug console\n" << describe(run);
    if (program.check)
        program.check(project);
}

const fs::path kZlib = ZLIB_SOURCE;
const fs::path kPng = PNG_SOURCE;
const fs::path kSdl = SDL_SOURCE;
const fs::path kMixer = MIXER_SOURCE;

const ForeignProgram kPrograms[] = {
    {"zlib_example", "zlib_example", {{kZlib / "test" / "example.c", "example.c"}}, "example",
     {}, "inflate(): hello, hello!", {}, {}},
    {"pngtest",
     "pngtest",
     {{kPng / "pngtest.c", "pngtest.c"}, {kPng / "pngtest.png", "pngtest.png"}},
     "pngtest",
     {},
     " PASS",
     {},
     [](const OutsideProject& p) {
         EXPECT_GT(fs::file_size(p.buildDir() / "pngout.png"), 0u) << "no pngout.png written";
     }},
    {"SDL_testfile", "testfile", {{kSdl / "test" / "testfile.c", "testfile.c"}}, "testfile",
     {}, "test3 OK", {}, {}},
    {"SDL_testver", "testver", {{kSdl / "test" / "testver.c", "testver.c"}}, "testver", {}, "Linked version: 1.2.15", {}, {}},
    {"SDL_testplatform",
     "testplatform",
     {{kSdl / "test" / "testplatform.c", "testplatform.c"}},
     "testplatform",
     {},
     "This system is running",
     {},
     {}},
    {"SDL_mixer_playwave",
     "playwave",
     {{kMixer / "playwave.c", "playwave.c"}},
     "playwave",
     {"--wav", "{dir}/played.wav"},
     "Opened audio at 22050 Hz 16 bit stereo",
     [](const OutsideProject& p) { writeTone(p.dir() / "sound.wav", 0.5); },
     [](const OutsideProject& p) {
         EXPECT_TRUE(firstSound(wavSamples(p.dir() / "played.wav"))) << "nothing was played";
     }},
};

INSTANTIATE_TEST_SUITE_P(Debian, SdkForeignProgram, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.param.name; });

// SDL's thread tests install signal handlers and signal themselves
// (signal, raise, getpid, kill): through the C library, they build and link.
// Whether they pass is the thread port's business.
TEST(SdkCLibrary, SdlThreadTestsBuildWithSignals) {
    OutsideProject project("sdl_threads");
    project.copyFolder(fs::path(PROGRAMS_DIR) / "sdl_threads");
    project.copyFile(kSdl / "test" / "testlock.c", "testlock.c");
    project.copyFile(kSdl / "test" / "testhread.c", "testhread.c");
    ASSERT_NO_FATAL_FAILURE(configureAndBuild(project, kSdk));
    EXPECT_TRUE(fs::exists(project.buildDir() / "testlock.app"));
    EXPECT_TRUE(fs::exists(project.buildDir() / "testhread.app"));
}

// zlib's minigzip compresses a file beside the module into a gzip file that
// gzip itself reads, removing the original; a second run restores it byte for
// byte and removes the gzip file.
TEST(SdkMinigzip, CompressesAndRestoresAFileByteForByte) {
    OutsideProject project("minigzip");
    project.copyFolder(fs::path(PROGRAMS_DIR) / "minigzip");
    project.copyFile(kZlib / "test" / "minigzip.c", "minigzip.c");
    ASSERT_NO_FATAL_FAILURE(configureAndBuild(project, kSdk));

    // Text and binary runs, longer than zlib's window and the streams' buffers.
    std::string original;
    uint32_t seed = 12345;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1103515245u + 12345u;
        original += (i / 4096) % 2 ? static_cast<char>(seed >> 24) : "tromble "[i % 8];
    }
    const fs::path data = project.buildDir() / "data.bin";
    const fs::path gz = project.buildDir() / "data.bin.gz";
    std::ofstream(data, std::ios::binary) << original;

    const sim_support::Outcome compressed = project.run(kSdk, "minigzip.app", {});
    ASSERT_EQ(compressed.status, 0) << describe(compressed);
    EXPECT_FALSE(fs::exists(data)) << "minigzip removes what it compressed";
    ASSERT_TRUE(fs::exists(gz));
    EXPECT_LT(fs::file_size(gz), original.size() * 3 / 4);
    const sim_support::Outcome gunzip =
        sim_support::Process("/bin/sh").args({"-c", "gzip -dc < \"$0\"", gz.string()}).run();
    ASSERT_EQ(gunzip.status, 0) << describe(gunzip);
    EXPECT_TRUE(gunzip.out == original) << "gzip reads other bytes than were compressed";

    const sim_support::Outcome restored = project.run(kSdk, "minigzip.app", {});
    ASSERT_EQ(restored.status, 0) << describe(restored);
    EXPECT_FALSE(fs::exists(gz)) << "minigzip removes what it restored";
    EXPECT_TRUE(sim_support::readFile(data) == original) << "restored bytes differ";
}

} // namespace
