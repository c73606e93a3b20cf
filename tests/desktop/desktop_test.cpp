// The desktop game itself, with SDL's dummy video and audio drivers: keys go
// into the real SDL 1.2's queue through the preloaded injector.
#include "desktop_run.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Paths given at build time: the built game and the injector library it is run with.
const fs::path gameExecutable = TROMBLE_DESKTOP_EXE;
const fs::path injector = TROMBLE_KEY_INJECTOR;
const fs::path gameFolder = gameExecutable.parent_path();
// The assets GameCopy copies beside its copy of the game. It copies exactly these.
const char* const assets[] = {"splash.png", "Share-TechMono.ttf", "bounce.wav", "music.ogg"};

// The keys the game reads as its A and SELECT buttons.
const int keyCtrl = SDLK_LCTRL;    // A
const int keyEscape = SDLK_ESCAPE; // SELECT

// A key pressed at `at` ms and released 100 ms later. The trailing blank lets presses be joined,
// so press(1500, k) + press(3000, k) gives "1500:+k 1600:-k 3000:+k 3100:-k ".
std::string press(int at, int key) {
    return std::to_string(at) + ":+" + std::to_string(key) + " " + std::to_string(at + 100) + ":-" +
           std::to_string(key) + " ";
}

// A picture read from a file, in one 0xRRGGBB layout whatever the file's.
class Picture {
  public:
    // On a failed load surface_ stays null, and loaded() then reports false.
    explicit Picture(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (loaded == nullptr) {
            return;
        }
        // A 32-bit layout with red in bits 16-23, green in 8-15 and blue in 0-7, so at() returns
        // 0xRRGGBB whatever the file's format.
        SDL_PixelFormat format{};
        format.BitsPerPixel = 32;
        format.BytesPerPixel = 4;
        format.Rmask = 0xFF0000;
        format.Gmask = 0x00FF00;
        format.Bmask = 0x0000FF;
        format.Rshift = 16;
        format.Gshift = 8;
        format.alpha = 255;
        surface_ = SDL_ConvertSurface(loaded, &format, SDL_SWSURFACE);
        SDL_FreeSurface(loaded);
    }
    ~Picture() {
        if (surface_ != nullptr) {
            SDL_FreeSurface(surface_);
        }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Checking the 320x240 size here lets at() and differences() index without bounds checks. Call
    // them only after loaded() is true.
    bool loaded() const { return surface_ != nullptr && surface_->w == 320 && surface_->h == 240; }
    Uint32 at(int x, int y) const {
        const Uint8* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        // The mask drops the top byte, so only the colour is compared.
        return reinterpret_cast<const Uint32*>(row)[x] & 0xFFFFFF;
    }
    // Pixels of the band that differ from `other`.
    int differences(const Picture& other, int top, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; y++) {
            for (int x = 0; x < 320; x++) {
                count += at(x, y) != other.at(x, y) ? 1 : 0;
            }
        }
        return count;
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

const Uint32 white = 0xFFFFFF;
const Uint32 black = 0x000000;

// The game and its assets copied into a folder of their own, to be damaged.
class GameCopy {
  public:
    // copy_file throws if a file is missing or already present, so a broken build fails the test
    // here.
    GameCopy() {
        fs::copy_file(gameExecutable, executable());
        for (const char* asset : assets) {
            fs::copy_file(gameFolder / asset, folder_.path() / asset);
        }
    }
    fs::path executable() const { return folder_.path() / gameExecutable.filename(); }
    void remove(const std::string& asset) { fs::remove(folder_.path() / asset); }
    void corrupt(const std::string& asset) {
        // Truncates the asset and writes text that no image, font or sound decoder accepts.
        std::ofstream(folder_.path() / asset, std::ios::binary | std::ios::trunc)
            << "not what the name says\n";
    }

  private:
    TempFolder folder_;
};

// Timeline in ms: splash shot at 1000, A at 1500 starts play, game shot at 2500, then SELECT at
// 3000 and again at 3500 to quit.
TEST(DesktopGame, ShowsTheSplashPlaysAndQuitsOnSelect) {
    TempFolder shots;
    fs::path splashShot = shots.path() / "splash.bmp";
    fs::path gameShot = shots.path() / "game.bmp";
    RunResult result =
        DesktopRun(gameExecutable, injector)
            .workingFolder(shots.path()) // the assets are found beside the game
            .keys(press(1500, keyCtrl) + press(3000, keyEscape) + press(3500, keyEscape))
            .shots("1000:" + splashShot.string() + " 2500:" + gameShot.string())
            .run();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_GT(result.frames, 0);

    Picture splash(splashShot);
    Picture picture(gameFolder / "splash.png");
    ASSERT_TRUE(splash.loaded());
    ASSERT_TRUE(picture.loaded());
    // Outside the text bands the splash shot must equal splash.png pixel for pixel, while each
    // text band must differ from it.
    EXPECT_EQ(splash.differences(picture, 0, 30), 0) << "the picture above the title";
    EXPECT_EQ(splash.differences(picture, 110, 190), 0) << "the picture between the texts";
    EXPECT_GT(splash.differences(picture, 30, 65), 0) << "the title";
    EXPECT_GT(splash.differences(picture, 80, 100), 0) << "the subtitle";
    EXPECT_GT(splash.differences(picture, 200, 220), 0) << "the start line";

    Picture game(gameShot);
    ASSERT_TRUE(game.loaded());
    // Paddles at both sides and the ball at the centre are white, two points of open field are
    // black.
    EXPECT_EQ(game.at(12, 120), white) << "left paddle";
    EXPECT_EQ(game.at(307, 120), white) << "right paddle";
    EXPECT_EQ(game.at(160, 120), white) << "ball waiting at the centre";
    EXPECT_EQ(game.at(100, 200), black);
    EXPECT_EQ(game.at(250, 60), black);
    // Counts the white pixels in the score area at the top, x 100-219 and y 5-39.
    int scorePixels = 0;
    for (int y = 5; y < 40; y++) {
        for (int x = 100; x < 220; x++) {
            scorePixels += game.at(x, y) == white ? 1 : 0;
        }
    }
    EXPECT_GT(scorePixels, 0) << "the score";
}

TEST(DesktopGame, RunsWithoutMusic) {
    GameCopy copy;
    copy.remove("music.ogg");
    // One SELECT press at 500 ms ends the game, so a clean exit shows it ran past the missing
    // music.
    RunResult result = DesktopRun(copy.executable(), injector).keys(press(500, keyEscape)).run();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_GT(result.frames, 0);
}

// A damaged asset: the case name, the file, and whether it is corrupted (true) or removed (false).
struct BadAsset {
    const char* name;
    const char* asset;
    bool corrupt;
};

// Lets gtest print a case by its name instead of raw bytes.
void PrintTo(const BadAsset& c, std::ostream* os) {
    *os << c.name;
}

class DesktopBadAsset : public testing::TestWithParam<BadAsset> {};

// No keys are scripted: a game that did start would run into the time limit.
TEST_P(DesktopBadAsset, EndsTheRunWithoutDrawing) {
    GameCopy copy;
    if (GetParam().corrupt) {
        copy.corrupt(GetParam().asset);
    } else {
        copy.remove(GetParam().asset);
    }
    // Status 0 with no frames means the game gave up cleanly before drawing. A run that hit the 20
    // s limit would not count as exited.
    RunResult result = DesktopRun(copy.executable(), injector).run(std::chrono::seconds(20));
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.frames, 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopBadAsset,
                         testing::Values(BadAsset{"SplashMissing", "splash.png", false},
                                         BadAsset{"SplashCorrupt", "splash.png", true},
                                         BadAsset{"FontMissing", "Share-TechMono.ttf", false},
                                         BadAsset{"FontCorrupt", "Share-TechMono.ttf", true},
                                         BadAsset{"BounceMissing", "bounce.wav", false},
                                         BadAsset{"BounceCorrupt", "bounce.wav", true}),
                         [](const testing::TestParamInfo<BadAsset>& info) {
                             return std::string(info.param.name);
                         });

TEST(DesktopGame, CorruptMusicOnlySilencesTheGame) {
    GameCopy copy;
    copy.corrupt("music.ogg");
    RunResult result = DesktopRun(copy.executable(), injector).keys(press(500, keyEscape)).run();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_GT(result.frames, 0);
}

// Every way a desktop user ends a program goes through the game's own
// shutdown: SDL is shut down and the status is 0.
TEST(DesktopGame, EndsCleanlyOnWindowCloseAndStopSignals) {
    // The window close comes through the key script at 1500 ms. The signal cases have no keys and
    // are signalled at 1500 ms, after the first frames.
    const struct {
        const char* name;
        std::string keys;
        int signal;
    } cases[] = {
        {"window closed", "1500:close", 0},
        {"SIGTERM", "", SIGTERM},
        {"SIGINT", "", SIGINT},
    };
    for (const auto& c : cases) {
        DesktopRun run(gameExecutable, injector);
        run.keys(c.keys);
        if (c.signal != 0) {
            run.signalAfter(std::chrono::milliseconds(1500), c.signal);
        }
        RunResult result = run.run(std::chrono::seconds(30));
        // The output is printed so a crash or hang shows what the game said.
        ASSERT_TRUE(result.exited) << c.name << "\n" << result.output;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_GT(result.frames, 0) << c.name;
        EXPECT_TRUE(result.sdlQuit) << c.name << ": the game's cleanup ran";
    }
}

TEST(DesktopGame, TheWindowHasItsTitle) {
    RunResult result = DesktopRun(gameExecutable, injector).keys(press(500, keyEscape)).run();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.title, "Simple Tromble Sample");
}

// SDL gets a driver name it cannot open, so audio fails while video keeps the dummy driver.
TEST(DesktopGame, PlaysSilentlyWithoutASoundDevice) {
    RunResult result = DesktopRun(gameExecutable, injector)
                           .env("SDL_AUDIODRIVER", "nosuchdevice")
                           .keys(press(1000, keyEscape))
                           .run();
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_GT(result.frames, 0);
    // The output must start with the message and be exactly one line.
    EXPECT_EQ(result.output.find("tromble: no sound device"), 0u) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
}

// An X display number that no server on this machine listens on: neither its
// socket file nor the abstract socket of the same name.
std::string unusedDisplay() {
    std::ifstream table("/proc/net/unix");
    const std::string sockets((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    for (int n = 97;; ++n) {
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!fs::exists(name) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
            sockets.find("@" + name + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    }
}

TEST(DesktopGame, WithoutADisplaySaysSoInOneLine) {
    // Blanking SDL_VIDEODRIVER removes the dummy driver, so SDL tries the X display, which has no
    // server.
    RunResult result = DesktopRun(gameExecutable, injector)
                           .env("SDL_VIDEODRIVER", "")
                           .env("DISPLAY", unusedDisplay())
                           .run(std::chrono::seconds(20));
    ASSERT_TRUE(result.exited) << result.output;
    // Unlike the asset cases, a missing display must end with a non-zero status and the one-line
    // message.
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.frames, 0);
    EXPECT_EQ(result.output.find("tromble: cannot open a window: no display"), 0u) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
}

} // namespace
