// Modules built the way a developer outside this repository builds them: a
// copy of a project in a temporary folder, configured with only the installed
// SDK, linked through vandro_add_module and run headless in the SDK's
// vandro-sim, each judged by its own verdict.
#include "installed_sdk.h"
#include "outside_project.h"

#include <frame.h>
#include <sim_support/files.h>
#include <sim_support/report.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sdk_test::describe;
using sdk_test::kSdk;
using sdk_test::firstSound;
using sdk_test::OutsideProject;
using sdk_test::wavSamples;

namespace {

// Configures and builds; false (with the reason recorded) when either fails.
void configureAndBuild(const OutsideProject& project, const fs::path& sdk) {
    const sim_support::Outcome configured = project.configure(sdk);
    ASSERT_EQ(configured.status, 0) << "configure: " << describe(configured);
    const sim_support::Outcome built = project.build();
    ASSERT_EQ(built.status, 0) << "build: " << describe(built);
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
// played: RIGHT held for a second moves the square, A beeps, a finger drags
// it, START ends.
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

    std::ofstream(project.dir() / "keys.txt")
        << "400ms RIGHT\n1400ms -\n1500ms A\n1600ms -\n"
           "1800ms TOUCH 100,200\n1900ms TOUCH 60,210\n2000ms -\n2500ms START\n2600ms -\n";
    const fs::path shot = project.dir() / "shot.png";
    const fs::path touched = project.dir() / "touched.png";
    const fs::path wav = project.dir() / "sound.wav";
    const sim_support::Outcome run = project.run(
        sdk, "square.app",
        {"--input", (project.dir() / "keys.txt").string(), "--screenshot",
         "1450ms:" + shot.string(), "--screenshot", "2200ms:" + touched.string(), "--wav",
         wav.string()});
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

    // Dragged by a finger from (100, 200) to (60, 210): centred there.
    const game_e2e::Frame afterTouch = game_e2e::Frame::load(touched);
    ASSERT_TRUE(afterTouch.valid());
    const auto dragged = boundsOf(afterTouch, 0xFF0000, {0, 0, 320, 240});
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->x, 60 - 12);
    EXPECT_EQ(dragged->y, 210 - 12);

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

// ---- C++ ----

// A C++ program with exceptions, RTTI and the standard library, built from an
// outside folder with nothing but the SDK's defaults, and again as a Debug
// build: each runs, and the build type shows in what the compiler was told.
TEST(SdkCxx, BuildsWithTheDefaultsAndEachBuildType) {
    struct Case {
        const char* name;
        std::vector<std::string> options; // for cmake
        const char* build;                // the program's line about its build
    };
    const Case cases[] = {
        {"default", {}, "build: NDEBUG size-optimised"},
        {"Debug", {"-DCMAKE_BUILD_TYPE=Debug"}, "build: asserts optimised"},
        {"Release", {"-DCMAKE_BUILD_TYPE=Release"}, "build: NDEBUG size-optimised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutsideProject project(std::string("cxx-") + c.name);
        project.copyFolder(fs::path(PROGRAMS_DIR) / "cxx");
        const sim_support::Outcome configured = project.configure(kSdk, c.options);
        ASSERT_EQ(configured.status, 0) << "configure: " << describe(configured);
        const sim_support::Outcome built = project.build();
        ASSERT_EQ(built.status, 0) << "build: " << describe(built);
        EXPECT_EQ(built.out.find("warning"), std::string::npos)
            << "the build is not quiet:\n" << built.out;

        const sim_support::Outcome run = project.run(kSdk, "cxx.app", {});
        EXPECT_EQ(run.status, 0) << describe(run);
        for (const char* line : {"exceptions ok", "rtti ok", "containers ok", "int32_t is int ok",
                                 c.build, "cxx passed"})
            EXPECT_NE(run.err.find(std::string(line) + "\n"), std::string::npos)
                << "expected \"" << line << "\"\n" << describe(run);
        const sim_support::Report report = sim_support::Report::load(project.dir() / "report.json");
        EXPECT_EQ(report.integer("heap_blocks_held"), 0);
    }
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
    // Threads, locks and timers on the kernel's tasks; each program ends by
    // itself and says how it went.
    {"SDL_testerror",
     "testerror",
     {{kSdl / "test" / "testerror.c", "testerror.c"}},
     "testerror",
     {},
     "Child thread error string: Thread #1 (2) had a problem: nevermind\n"
     "Main thread error string: No worries",
     {},
     {}},
    {"SDL_testsem",
     "testsem",
     {{kSdl / "test" / "testsem.c", "testsem.c"}},
     "testsem",
     {},
     "Wait done.", // the timed wait lasted 1.9 to 2.05 s
     {},
     {}},
    {"SDL_testtimer",
     "testtimer",
     {{kSdl / "test" / "testtimer.c", "testtimer.c"}},
     "testtimer",
     {},
     "Timer resolution: desired = 1 ms, actual = 10.0",
     {},
     {}},
    {"SDL_torturethread",
     "torturethread",
     {{kSdl / "test" / "torturethread.c", "torturethread.c"}},
     "torturethread",
     {},
     "Thread '9' exiting!",
     {},
     {}},
    {"SDL_testjoystick",
     "testjoystick",
     {{kSdl / "test" / "testjoystick.c", "testjoystick.c"}},
     "testjoystick",
     {},
     "There are 1 joysticks attached\nJoystick 0: Vandro buttons\n       axes: 2\n"
     "      balls: 0\n       hats: 1\n    buttons: 12",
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

// ---- SDL's own test programs that draw ----

// The input script and the screenshot of a drawing program, in its folder.
void writeKeys(const OutsideProject& p, const std::string& script) {
    std::ofstream(p.dir() / "keys.txt") << script;
}

game_e2e::Frame shot(const OutsideProject& p, const std::string& name = "shot.png") {
    return game_e2e::Frame::load(p.dir() / name);
}

int countPixels(const game_e2e::Frame& f, const std::function<bool(uint32_t)>& test,
                const game_e2e::Box& area = {0, 0, 320, 240}) {
    int n = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            n += test(f.at(x, y)) ? 1 : 0;
    return n;
}

bool isGrey(uint32_t c) {
    return (c >> 16) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF);
}

// testbitmap and testalpha fill 640x480 rows with memset((i * 255) / 480):
// at 2:1, panel row y is the average of rows 2y and 2y + 1, rounded down.
uint32_t halvedGradientRow(int y) {
    const uint32_t level = ((2 * y * 255) / 480 + ((2 * y + 1) * 255) / 480) / 2;
    return level * 0x010101;
}

int gradientMismatches(const game_e2e::Frame& f, const game_e2e::Box& area) {
    int n = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            n += f.at(x, y) != halvedGradientRow(y) ? 1 : 0;
    return n;
}

const std::vector<std::string> kShotAndKeys(const std::string& at) {
    return {"--input", "{dir}/keys.txt", "--screenshot", at + ":{dir}/shot.png"};
}

// The pixels of an 8-bit Windows bitmap (bottom-up rows, a palette of
// blue, green, red and a spare byte), as 0xRRGGBB.
struct Bitmap {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

Bitmap readBitmap(const fs::path& path) {
    const std::string bytes = sim_support::readFile(path);
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    Bitmap b;
    if (bytes.size() < 54 || le(28, 2) != 8)
        return b;
    const uint32_t offset = le(10, 4), headerSize = le(14, 4);
    b.w = static_cast<int>(le(18, 4));
    b.h = static_cast<int>(le(22, 4));
    const size_t pitch = (static_cast<size_t>(b.w) + 3) & ~size_t(3);
    b.pixels.resize(static_cast<size_t>(b.w) * b.h);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            const uint8_t index = static_cast<uint8_t>(bytes[offset + (b.h - 1 - y) * pitch + x]);
            b.pixels[static_cast<size_t>(y) * b.w + x] = le(14 + headerSize + 4 * index, 3);
        }
    return b;
}

// A 2x2 block of panel colours as the panel shows it at 2:1.
uint32_t average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                 ((d >> shift) & 0xFF)) /
                4)
               << shift;
    return out;
}

const ForeignProgram kDrawingPrograms[] = {
    // 640x480 at 8 bits with its own palette: waves that cycle through the
    // physical palette, boats, a fade in; a key starts the fade out, and the
    // program ends when it is black. Two shots a quarter second apart show
    // the waves moving by palette alone.
    {"SDL_testpalette",
     "testpalette",
     {{kSdl / "test" / "testpalette.c", "testpalette.c"}, {kSdl / "test" / "sail.bmp", "sail.bmp"}},
     "testpalette",
     {"--input", "{dir}/keys.txt", "--screenshot", "7s:{dir}/shot.png", "--screenshot",
      "7250ms:{dir}/later.png"},
     " frames, ",
     [](const OutsideProject& p) { writeKeys(p, "8s A\n8200ms -\n"); },
     [](const OutsideProject& p) {
         const game_e2e::Frame first = shot(p), later = shot(p, "later.png");
         ASSERT_TRUE(first.valid() && later.valid());
         const int black = countPixels(first, [](uint32_t c) { return c == 0; });
         EXPECT_LT(black, 320 * 240 / 20) << "640x480 fills the panel";
         const int bluish =
             countPixels(first, [](uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF); });
         EXPECT_GT(bluish, 320 * 240 / 2) << "mostly water";
         EXPECT_GT(first.differences(later), 320 * 240 / 4) << "the waves cycle";
     }},
    // 640x480 at 8 bits (SDL_ANYFORMAT): 100 icons moving over black, each
    // update a list of rectangles; any key ends it with its frame rate.
    {"SDL_testsprite",
     "testsprite",
     {{kSdl / "test" / "testsprite.c", "testsprite.c"}, {kSdl / "test" / "icon.bmp", "icon.bmp"}},
     "testsprite",
     {"--input", "{dir}/keys.txt", "--screenshot", "2s:{dir}/shot.png", "--screenshot",
      "2500ms:{dir}/later.png"},
     "frames per second",
     [](const OutsideProject& p) { writeKeys(p, "3s A\n3100ms -\n"); },
     [](const OutsideProject& p) {
         const game_e2e::Frame first = shot(p), later = shot(p, "later.png");
         ASSERT_TRUE(first.valid() && later.valid());
         const int lit = countPixels(first, [](uint32_t c) { return c != 0; });
         EXPECT_GT(lit, 320 * 240 / 20) << "the sprites are drawn";
         EXPECT_LT(lit, 320 * 240 * 3 / 4) << "over a black background";
         for (const game_e2e::Box quarter :
              {game_e2e::Box{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120},
               {160, 120, 160, 120}})
             EXPECT_GT(countPixels(first, [](uint32_t c) { return c != 0; }, quarter), 100)
                 << "sprites all over the 640x480 screen";
         EXPECT_GT(first.differences(later), 500) << "the sprites move";
     }},
    // 640x480 at the screen's depth (32): a grey gradient, row by row, that
    // the panel shows exactly, each row the average of two.
    {"SDL_testbitmap",
     "testbitmap",
     {{kSdl / "test" / "testbitmap.c", "testbitmap.c"},
      {kSdl / "test" / "picture.xbm", "picture.xbm"}},
     "testbitmap",
     kShotAndKeys("1s"),
     "",
     [](const OutsideProject& p) { writeKeys(p, "2s A\n2100ms -\n"); },
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p);
         ASSERT_TRUE(f.valid());
         EXPECT_EQ(gradientMismatches(f, {0, 0, 320, 240}), 0);
     }},
    // 640x480x32: the same gradient, and an icon blended inside a clip
    // rectangle 32 pixels in from the edges; SELECT (Escape) ends it.
    {"SDL_testalpha",
     "testalpha",
     {{kSdl / "test" / "testalpha.c", "testalpha.c"}, {kSdl / "test" / "icon.bmp", "icon.bmp"}},
     "testalpha",
     kShotAndKeys("2s"),
     "Screen is at 32 bits per pixel",
     [](const OutsideProject& p) { writeKeys(p, "3s SELECT\n3100ms -\n"); },
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p);
         ASSERT_TRUE(f.valid());
         EXPECT_EQ(gradientMismatches(f, {0, 0, 320, 16}) +
                       gradientMismatches(f, {0, 224, 320, 16}) +
                       gradientMismatches(f, {0, 16, 16, 208}) +
                       gradientMismatches(f, {304, 16, 16, 208}),
                   0)
             << "outside the clip rectangle the gradient stays";
         EXPECT_GT(gradientMismatches(f, {16, 16, 288, 208}), 50) << "the icon is drawn";
     }},
    // The same program with touches: each press blits the 32x32 picture
    // centred on it, which the panel shows 16x16 around the touch; the rest
    // of the gradient stays exactly as it was.
    {"SDL_testbitmap_touches",
     "testbitmap",
     {{kSdl / "test" / "testbitmap.c", "testbitmap.c"},
      {kSdl / "test" / "picture.xbm", "picture.xbm"}},
     "testbitmap",
     kShotAndKeys("1500ms"),
     "",
     [](const OutsideProject& p) {
         writeKeys(p, "1000ms TOUCH 80,60\n1100ms -\n1200ms TOUCH 240,180\n1300ms -\n"
                      "2s A\n2100ms -\n");
     },
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p);
         ASSERT_TRUE(f.valid());
         const game_e2e::Box first{72, 52, 16, 16}, second{232, 172, 16, 16};
         EXPECT_GT(gradientMismatches(f, first), 16) << "the picture at the first touch";
         EXPECT_GT(gradientMismatches(f, second), 16) << "the picture at the second touch";
         EXPECT_EQ(gradientMismatches(f, {0, 0, 320, 240}),
                   gradientMismatches(f, first) + gradientMismatches(f, second))
             << "drawn elsewhere than at the touches";
     }},
    // 640x480 at 8 bits with a grey palette: a grey pattern; START (Return)
    // sets the mode again, full screen; the system's quit request ends it.
    {"SDL_graywin",
     "graywin",
     {{kSdl / "test" / "graywin.c", "graywin.c"}},
     "graywin",
     kShotAndKeys("1500ms"),
     "Screen is in fullscreen mode",
     [](const OutsideProject& p) { writeKeys(p, "1s START\n1100ms -\n2s QUIT\n2100ms -\n"); },
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p);
         ASSERT_TRUE(f.valid());
         EXPECT_EQ(countPixels(f, [](uint32_t c) { return !isGrey(c); }), 0);
         EXPECT_GT(countPixels(f, [&](uint32_t c) { return c != f.at(0, 0); }), 320 * 240 / 10)
             << "a pattern, not one grey";
     }},
    // graywin with a touch at the panel's centre, the 640x480 screen's
    // (320, 240): a box of a random size and grey, centred there (clipped
    // alike on every side), onto the pattern.
    {"SDL_graywin_touch",
     "graywin",
     {{kSdl / "test" / "graywin.c", "graywin.c"}},
     "graywin",
     {"--input", "{dir}/keys.txt", "--screenshot", "900ms:{dir}/before.png", "--screenshot",
      "1500ms:{dir}/shot.png"},
     "Screen is in windowed mode",
     [](const OutsideProject& p) {
         writeKeys(p, "1000ms TOUCH 160,120\n1100ms -\n2s QUIT\n2100ms -\n");
     },
     [](const OutsideProject& p) {
         const game_e2e::Frame before = shot(p, "before.png"), after = shot(p);
         ASSERT_TRUE(before.valid() && after.valid());
         int x0 = 320, y0 = 240, x1 = -1, y1 = -1;
         for (int y = 0; y < 240; ++y)
             for (int x = 0; x < 320; ++x)
                 if (before.at(x, y) != after.at(x, y)) {
                     x0 = std::min(x0, x), y0 = std::min(y0, y);
                     x1 = std::max(x1, x), y1 = std::max(y1, y);
                 }
         ASSERT_GE(x1, 0) << "nothing drawn at the touch";
         EXPECT_NEAR((x0 + x1) / 2.0, 159.5, 1.0) << x0 << ".." << x1;
         EXPECT_NEAR((y0 + y1) / 2.0, 119.5, 1.0) << y0 << ".." << y1;
         EXPECT_EQ(countPixels(after, [](uint32_t c) { return !isGrey(c); }), 0);
     }},
    // SDL's gamma test at 640x480x32: sample.bmp, shown for five seconds at
    // gamma 1.0, then a flash to red and a fade to black done with the ramps
    // alone, each shown at once; it ends by itself.
    {"SDL_testgamma",
     "testgamma",
     {{kSdl / "test" / "testgamma.c", "testgamma.c"}, {kSdl / "test" / "sample.bmp", "sample.bmp"}},
     "testgamma",
     {"--screenshot", "3s:{dir}/shot.png", "--screenshot", "7s:{dir}/red.png", "--screenshot",
      "30s:{dir}/end.png"},
     "",
     {},
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p), red = shot(p, "red.png"), end = shot(p, "end.png");
         ASSERT_TRUE(f.valid() && red.valid() && end.valid());
         EXPECT_GT(countPixels(f, [](uint32_t c) { return c != 0 && !isGrey(c); }), 1000)
             << "the picture";
         EXPECT_EQ(countPixels(red, [](uint32_t c) { return (c & 0xFFFF) != 0 || c == 0; }), 0)
             << "all red while it fades, the black border too";
         EXPECT_EQ(countPixels(end, [](uint32_t c) { return c != 0; }), 0) << "faded to black";
     }},
    // 640x480 at the screen's depth: sample.bmp slides from the left edge to
    // the centre a pixel a step (each step's first column stays behind), stays
    // five seconds, and the program ends by itself. The panel shows that
    // screen halved, exactly.
    {"SDL_testwin",
     "testwin",
     {{kSdl / "test" / "testwin.c", "testwin.c"}, {kSdl / "test" / "sample.bmp", "sample.bmp"}},
     "testwin",
     {"--screenshot", "4s:{dir}/shot.png"},
     "Set 640x480x32 mode",
     {},
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p);
         ASSERT_TRUE(f.valid());
         const Bitmap picture = readBitmap(kSdl / "test" / "sample.bmp");
         ASSERT_GT(picture.w, 0);
         const int left = (640 - picture.w) / 2, top = (480 - picture.h) / 2;
         auto screen = [&](int x, int y) -> uint32_t {
             if (y < top || y >= top + picture.h || x >= left + picture.w)
                 return 0;
             return picture.at(std::max(0, x - left), y - top);
         };
         int wrong = 0;
         for (int y = 0; y < 240; ++y)
             for (int x = 0; x < 320; ++x)
                 wrong += f.at(x, y) != average4(screen(2 * x, 2 * y), screen(2 * x + 1, 2 * y),
                                                 screen(2 * x, 2 * y + 1),
                                                 screen(2 * x + 1, 2 * y + 1));
         EXPECT_EQ(wrong, 0);
     }},
    // 640x480: prints each key and ends at the quit request. Nothing is drawn,
    // and no arrow appears: the panel stays black.
    {"SDL_checkkeys",
     "checkkeys",
     {{kSdl / "test" / "checkkeys.c", "checkkeys.c"}},
     "checkkeys",
     kShotAndKeys("1500ms"),
     "Key released:  306-left ctrl",
     [](const OutsideProject& p) { writeKeys(p, "1s A\n1200ms -\n2s QUIT\n2100ms -\n"); },
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p);
         ASSERT_TRUE(f.valid());
         EXPECT_EQ(countPixels(f, [](uint32_t c) { return c != 0; }), 0);
     }},
    // A 64x88 YUY2 overlay stretched over a 320x440 screen, which the panel
    // shows scaled to 174x240 in its middle: the moose inside, black around.
    {"SDL_testoverlay2",
     "testoverlay2",
     {{kSdl / "test" / "testoverlay2.c", "testoverlay2.c"},
      {kSdl / "test" / "moose.dat", "moose.dat"}},
     "testoverlay2",
     kShotAndKeys("2s"),
     "software YUY2 overlay",
     [](const OutsideProject& p) { writeKeys(p, "3s QUIT\n3100ms -\n"); },
     [](const OutsideProject& p) {
         const game_e2e::Frame f = shot(p);
         ASSERT_TRUE(f.valid());
         auto lit = [](uint32_t c) { return c != 0; };
         EXPECT_EQ(countPixels(f, lit, {0, 0, 73, 240}) + countPixels(f, lit, {247, 0, 73, 240}),
                   0)
             << "nothing outside the screen's place";
         EXPECT_GT(countPixels(f, lit, {73, 0, 174, 240}), 174 * 240 / 2) << "the moose";
     }},
};

INSTANTIATE_TEST_SUITE_P(SdlTests, SdkForeignProgram, ::testing::ValuesIn(kDrawingPrograms),
                         [](const auto& info) { return info.param.name; });


// SDL's thread tests, unchanged: they install signal handlers and signal
// themselves (signal, raise, getpid, kill) and run threads on the port.
// testhread starts, kills and waits for threads and ends through its SIGTERM
// handler; testlock's threads take one mutex in turn, for ever; threadwin
// (640x480) draws while a thread reads the buttons, and SELECT ends it.
TEST(SdkThreads, SdlThreadProgramsRunUnchanged) {
    OutsideProject project("sdl_threads");
    project.copyFolder(fs::path(PROGRAMS_DIR) / "sdl_threads");
    for (const char* file : {"testlock.c", "testhread.c", "threadwin.c", "icon.bmp"})
        project.copyFile(kSdl / "test" / file, file);
    ASSERT_NO_FATAL_FAILURE(configureAndBuild(project, kSdk));

    const sim_support::Outcome hread = project.run(kSdk, "testhread.app", {});
    EXPECT_EQ(hread.status, 0) << describe(hread);
    for (const char* line : {"Thread '#1' exiting!", "Killing thread #2",
                             "Killed with SIGTERM, waiting 5 seconds to exit"})
        EXPECT_NE(hread.err.find(line), std::string::npos) << line << "\n" << describe(hread);

    const sim_support::Outcome lock = project.run(kSdk, "testlock.app", {"--until", "10s"});
    EXPECT_EQ(lock.status, 69) << describe(lock);
    // Each process works only while it holds the lock: "working" and "done"
    // alternate, and every one of the six threads gets its turn.
    size_t at = 0, turns = 0;
    bool holding = false, alternates = true;
    for (std::string line; at < lock.err.size();) {
        const size_t end = lock.err.find('\n', at);
        line = lock.err.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? lock.err.size() : end + 1;
        if (line.find(", working!") != std::string::npos) {
            alternates = alternates && !holding;
            holding = true;
            ++turns;
        } else if (line.find(", done!") != std::string::npos) {
            alternates = alternates && holding;
            holding = false;
        }
    }
    EXPECT_TRUE(alternates) << describe(lock);
    EXPECT_GE(turns, 7u) << describe(lock);
    EXPECT_NE(lock.err.find("Process 7, working!"), std::string::npos) << describe(lock);

    std::ofstream(project.dir() / "keys.txt") << "2s A\n2500ms -\n3s SELECT\n3500ms -\n";
    const sim_support::Outcome win = project.run(
        kSdk, "threadwin.app",
        {"--input", (project.dir() / "keys.txt").string(), "--screenshot",
         "1500ms:" + (project.dir() / "shot.png").string()});
    EXPECT_EQ(win.status, 0) << describe(win);
    EXPECT_NE(win.err.find("has been pressed"), std::string::npos) << describe(win);
    const game_e2e::Frame frame = shot(project);
    ASSERT_TRUE(frame.valid());
    // Its 640x480 grey ramp, halved: light at the top, dark at the bottom.
    EXPECT_GT(frame.at(160, 5) & 0xFF, 0xE0u);
    EXPECT_LT(frame.at(160, 234) & 0xFF, 0x20u);
}

// A newcomer's program written from the guide alone (programs/newcomer): a
// 640x480 16-bit screen, a worker thread fed through a semaphore, a timer,
// and the pad as joystick 0, whose hat moves a square and whose START ends it.
TEST(SdkNewcomer, ScreenThreadTimerAndJoystickTogether) {
    OutsideProject project("newcomer");
    project.copyFolder(fs::path(PROGRAMS_DIR) / "newcomer");
    ASSERT_NO_FATAL_FAILURE(configureAndBuild(project, kSdk));
    std::ofstream(project.dir() / "keys.txt")
        << "1s RIGHT\n1200ms -\n1500ms DOWN\n1700ms -\n3s START\n3200ms -\n";
    const sim_support::Outcome run = project.run(
        kSdk, "newcomer.app",
        {"--input", (project.dir() / "keys.txt").string(), "--screenshot",
         "2s:" + (project.dir() / "shot.png").string()});
    ASSERT_EQ(run.status, 0) << describe(run);
    for (const char* line : {"screen 640x480 at 16 bits, pad \"Vandro buttons\" with 12 buttons",
                             "button 11\nhat 2\nhat 0\nbutton 9\nhat 4\nhat 0\nbutton 7\n",
                             "worker ended with 7"})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << describe(run);
    // One job a frame, and the 100 ms timer about ten times a second.
    int frames = 0, jobs = 0, ticks = 0;
    const size_t at = run.err.find("frames ");
    ASSERT_NE(at, std::string::npos) << describe(run);
    ASSERT_EQ(std::sscanf(run.err.c_str() + at, "frames %d, jobs done %d, timer ticks %d", &frames,
                          &jobs, &ticks),
              3);
    EXPECT_EQ(jobs, frames);
    EXPECT_GE(frames, 150); // 3 s at the panel's 60 Hz
    EXPECT_GE(ticks, 28);
    EXPECT_LE(ticks, 32);
    // The square, moved right and down by 40, halved onto the panel.
    const game_e2e::Frame frame = shot(project);
    ASSERT_TRUE(frame.valid());
    EXPECT_EQ(frame.at(170, 130), 0xFFFF00u);
    EXPECT_EQ(frame.at(189, 149), 0xFFFF00u);
    EXPECT_NE(frame.at(169, 129), 0xFFFF00u);
    EXPECT_EQ(frame.at(10, 10) & 0xFFFF00, 0u);
}

// A C program with POSIX threads (programs/pthreads), built through the
// installed SDK with a desktop project's build file (find_package(Threads),
// and the library named "pthread", which must link too): a pool of workers
// fed through a condition variable computes what a desktop computes.
TEST(SdkPthreads, AWorkerPoolComputesWhatADesktopDoes) {
    OutsideProject project("pthreads");
    project.copyFolder(fs::path(PROGRAMS_DIR) / "pthreads");
    ASSERT_NO_FATAL_FAILURE(configureAndBuild(project, kSdk));
    const sim_support::Outcome run = project.run(kSdk, "pthreads.app", {});
    EXPECT_EQ(run.status, 0) << describe(run);
    EXPECT_NE(run.err.find("pthreads: jobs 100, sum 5050, squares 338350, table set up 1 time(s), "
                           "0 failed"),
              std::string::npos)
        << describe(run);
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
