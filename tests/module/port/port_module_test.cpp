// Runs the port's test modules in the simulator, headless, and checks what
// they report on the debug line and what the panel showed.
#include <gtest/gtest.h>

#include <sim_support/process.h>
#include <sim_support/report.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SimRun {
    int status = -1;
    std::vector<std::string> lines; // the module's reports, without "port: "
    std::string output;             // everything the simulator wrote
    uint64_t virtualMicros = 0;
};

// `name` names the run's files in the work folder, after the test's own name
// since ctest runs tests side by side; a later --until in `options` replaces
// the default limit.
SimRun runImage(const std::string& image, const std::string& name,
                const std::vector<std::string>& options) {
    const std::string base = std::string(WORK_DIR) + "/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             name;
    sim_support::Process sim(SIMULATOR);
    sim.args({"--headless", "--mute", "--until", "120s", "--report", base + ".json"})
        .args(options)
        .arg(image)
        .mergeErrors();
    const sim_support::Outcome outcome = sim.run();
    SimRun run;
    run.status = outcome.status;
    run.output = outcome.out;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("port: ", 0) == 0) {
            run.lines.push_back(line.substr(6));
        }
    }
    run.virtualMicros = static_cast<uint64_t>(
        sim_support::Report::load(base + ".json").number("virtual_time_us").value_or(0));
    return run;
}

SimRun runModule(const std::string& name, const std::vector<std::string>& options = {}) {
    return runImage(std::string(MODULE_DIR) + "/" + name + ".app", name, options);
}

// ---- ticks and delays ----

struct Delay {
    unsigned long ms, ticks, elapsedMs;
};

struct TickRun {
    unsigned long startTick = 0, startMs = 0, endTick = 0, endMs = 0, loopTicks = 99;
    std::vector<Delay> delays;
};

TickRun parseTicks(const SimRun& run) {
    TickRun t;
    for (const std::string& line : run.lines) {
        Delay d{};
        if (std::sscanf(line.c_str(), "delay %lu slept %lu ticks, %lu ms", &d.ms, &d.ticks,
                        &d.elapsedMs) == 3) {
            t.delays.push_back(d);
        }
        std::sscanf(line.c_str(), "start tick %lu ticks %lu", &t.startTick, &t.startMs);
        std::sscanf(line.c_str(), "end tick %lu ticks %lu", &t.endTick, &t.endMs);
        std::sscanf(line.c_str(), "1000 delays of 1 ms took %lu ticks", &t.loopTicks);
    }
    return t;
}

// SDL's milliseconds at a kernel tick count: 10.01 a tick, modulo 2^32.
uint32_t tickMs(uint64_t ticks) {
    return static_cast<uint32_t>(ticks * 1001 / 100);
}

TEST(PortModules, DelaysSleepWholeKernelTicksAndTicksFollowVirtualTime) {
    SimRun run = runModule("port_ticks");
    ASSERT_EQ(run.status, 0) << run.output;
    TickRun t = parseTicks(run);
    EXPECT_EQ(t.startMs, 0u) << "SDL_GetTicks right after SDL_Init";

    const Delay expected[] = {{0, 0, 0},         {1, 0, 0},
                              {9, 0, 0},         {10, 1, 10},
                              {15, 1, 10},       {100, 10, 100},
                              {1000, 100, 1001}, {5000, 500, 5005},
                              {5001, 499, 4994}, {700000, 4394, 43983}};
    ASSERT_EQ(t.delays.size(), std::size(expected)) << run.output;
    for (size_t i = 0; i < t.delays.size(); i++) {
        const Delay& got = t.delays[i];
        EXPECT_EQ(got.ms, expected[i].ms);
        EXPECT_EQ(got.ticks, expected[i].ticks) << "SDL_Delay(" << got.ms << ")";
        // Milliseconds step by 10, and by 11 once every 100 ticks.
        EXPECT_GE(got.elapsedMs, expected[i].elapsedMs) << "SDL_Delay(" << got.ms << ")";
        EXPECT_LE(got.elapsedMs, expected[i].elapsedMs + (got.ticks % 100 ? 1 : 0))
            << "SDL_Delay(" << got.ms << ")";
    }
    EXPECT_LE(t.loopTicks, 1u) << "SDL_Delay(1) must not sleep";

    EXPECT_EQ(t.endMs, uint32_t(tickMs(t.endTick) - tickMs(t.startTick)));
    // The kernel ticks every 10 ms of virtual time.
    const uint64_t virtualMs = run.virtualMicros / 1000;
    EXPECT_GE(virtualMs, t.endTick * 10);
    EXPECT_LT(virtualMs, t.endTick * 10 + 100) << "the module ends soon after its last report";
    EXPECT_NEAR(double(t.endMs), virtualMs * 1.001, 120.0);
}

// Late in the kernel's count two things wrap: the milliseconds at 429,067,662
// ticks (2^32 ms), and the tick count itself at 2^32. SDL's clock goes on
// across both, so differences stay right; the long delay spans each wrap.
TEST(PortModules, TicksGoOnAcrossTheWrapOfMillisecondsAndOfTheTickCount) {
    for (const char* tickStart : {"429067000", "4294966000"}) {
        SimRun run = runModule("port_ticks", {"--tick-start", tickStart});
        ASSERT_EQ(run.status, 0) << tickStart << "\n" << run.output;
        TickRun t = parseTicks(run);
        const uint64_t start = std::stoull(tickStart);
        ASSERT_GE(t.startTick, start) << tickStart;
        // The module sees the kernel's 32-bit count; the wrap is ours to undo.
        const uint64_t endTick = t.startTick + uint32_t(t.endTick - t.startTick);
        ASSERT_GT(endTick - start, 5000u) << tickStart;
        EXPECT_EQ(t.endMs, uint32_t(tickMs(endTick) - tickMs(t.startTick))) << tickStart;
        ASSERT_FALSE(t.delays.empty());
        const Delay& longest = t.delays.back();
        EXPECT_EQ(longest.ticks, 4394u) << tickStart;
        EXPECT_GE(longest.elapsedMs, 43983u) << tickStart << ": the long delay across the wrap";
        EXPECT_LE(longest.elapsedMs, 43984u) << tickStart;
    }
}

// ---- buttons ----

std::vector<std::string> withoutTimes(const std::vector<std::string>& lines,
                                      unsigned long* firstKeyMs) {
    std::vector<std::string> events;
    for (const std::string& line : lines) {
        unsigned long ms = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%lu %n", &ms, &used) == 1 && used > 0) {
            if (*firstKeyMs == 0) {
                *firstKeyMs = ms;
            }
            events.push_back(line.substr(used));
        } else {
            events.push_back(line);
        }
    }
    return events;
}

void expectKeyEvents(const SimRun& run) {
    ASSERT_EQ(run.status, 0) << run.output;
    unsigned long firstMs = 0;
    const std::vector<std::string> expected = {
        "driver slcd", // though "dummy" was asked for
        "video info 320x240 bpp 32",
        "mode 320x240 bpp 32",
        "down sym 13 scancode 7 unicode 13", // Start, held since the lock: Return
        "up sym 13 scancode 7 unicode 0",    // (A's release was never a press for SDL)
        "down sym 13 scancode 7 unicode 13",
        "down sym 306 scancode 31 unicode 0", // Left Ctrl types nothing
        "up sym 13 scancode 7 unicode 0",
        "up sym 306 scancode 31 unicode 0",
        "down sym 0 scancode 0 unicode 0",
        "up sym 0 scancode 0 unicode 0",
        "quit", // one for each time the request is made, however long it is held
        "quit",
        "quit",
        "ignoring the system",
        // SDL's new keyboard starts with Unicode translation off.
        "down sym 13 scancode 7 unicode 0",
        "up sym 13 scancode 7 unicode 0",
        "quit events while ignoring: 0",
    };
    EXPECT_EQ(withoutTimes(run.lines, &firstMs), expected) << run.output;
    EXPECT_GE(firstMs, 250u) << "no key event during the start-up lock";

    // Each quit comes while its own request is held, not late from an earlier one.
    std::vector<unsigned long> quitMs;
    for (const std::string& line : run.lines) {
        unsigned long ms = 0;
        char word[8] = "";
        if (std::sscanf(line.c_str(), "%lu %7s", &ms, word) == 2 && std::string(word) == "quit") {
            quitMs.push_back(ms);
        }
    }
    const unsigned long requestMs[] = {1300, 1500, 1700};
    ASSERT_EQ(quitMs.size(), std::size(requestMs)) << run.output;
    for (size_t i = 0; i < quitMs.size(); i++) {
        EXPECT_GE(quitMs[i], requestMs[i]) << run.output;
        EXPECT_LT(quitMs[i], requestMs[i] + 100) << run.output;
    }
}

TEST(PortModules, ButtonsBecomeKeyEventsAfterTheStartupLock) {
    expectKeyEvents(runModule("port_keys", {"--input", SCRIPT_DIR "/keys.script"}));
}

TEST(PortModules, TheStartupLockRunsOutAcrossTheClocksWrap) {
    // clock() wraps 167 ms after the first start, while input is locked; at
    // the second the kernel's tick count wraps too, with clock() in step.
    for (const char* tickStart : {"429480", "4294967280"}) {
        SCOPED_TRACE(tickStart);
        expectKeyEvents(runModule(
            "port_keys", {"--tick-start", tickStart, "--input", SCRIPT_DIR "/keys.script"}));
    }
}

// ---- drawing ----

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    void set(int x, int y, uint32_t c) {
        uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
};

Image readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return image;
    }
    png.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        image.w = int(png.width);
        image.h = int(png.height);
    }
    return image;
}

void fill(Image& image, int x0, int y0, int w, int h, uint32_t color) {
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) {
            image.set(x, y, color);
        }
    }
}

// Where the text's pixels lie, rendered here by the same SDL_ttf release
// over the same FreeType release from the same font.
bool renderTextMask(int* w, int* h, std::vector<bool>* mask) {
    if (TTF_Init() < 0) {
        return false;
    }
    TTF_Font* font = TTF_OpenFont(ASSET_DIR "/Share-TechMono.ttf", 28);
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* text = font ? TTF_RenderText_Solid(font, "Tromble 123", white) : nullptr;
    if (text != nullptr) {
        *w = text->w;
        *h = text->h;
        for (int y = 0; y < text->h; y++) {
            const Uint8* row = static_cast<const Uint8*>(text->pixels) + y * text->pitch;
            for (int x = 0; x < text->w; x++) {
                mask->push_back(row[x] != 0);
            }
        }
        SDL_FreeSurface(text);
    }
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
    TTF_Quit();
    return text != nullptr;
}

// The composed frame of port_draw, pixel by pixel.
Image composedFrame(const Image& splash, int textW, int textH, const std::vector<bool>& text) {
    Image frame{320, 240, std::vector<uint8_t>(320 * 240 * 3)};
    fill(frame, 0, 0, 320, 240, 0x101840);
    fill(frame, 20, 20, 60, 40, 0xFF0000);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            frame.set(100 + x, 20 + y, ((x / 8) + (y / 8)) % 2 == 0 ? 0xFFFF00 : 0x0080FF);
        }
    }
    for (int y = 0; y < 90; y++) {
        for (int x = 0; x < 120; x++) {
            frame.set(180 + x, 20 + y, splash.at(100 + x, 80 + y));
        }
    }
    for (int y = 0; y < textH && 150 + y < 240; y++) {
        for (int x = 0; x < textW && 20 + x < 320; x++) {
            if (text[size_t(y) * textW + x]) {
                frame.set(20 + x, 150 + y, 0xFFFFFF);
            }
        }
    }
    return frame;
}

// Counts differing pixels and describes the first.
int differences(const Image& got, const Image& want, std::string* first) {
    int count = 0;
    for (int y = 0; y < want.h; y++) {
        for (int x = 0; x < want.w; x++) {
            if (got.at(x, y) != want.at(x, y) && count++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d,%d) is %06x, not %06x", x, y, got.at(x, y),
                              want.at(x, y));
                *first = text;
            }
        }
    }
    return count;
}

TEST(PortModules, ScreenshotsShowExactlyWhatWasDrawn) {
    if (!std::ifstream(std::string(MODULE_DIR) + "/port_draw.app")) {
        GTEST_SKIP() << "port_draw.app was not built";
    }
    const std::string shots = std::string(WORK_DIR) + "/port_draw";
    SimRun run = runModule("port_draw", {"--screenshot", "3s:" + shots + "-splash.png",
                                         "--screenshot", "5s:" + shots + "-composed.png"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_FALSE(run.lines.empty());
    // Asked for a hardware, double-buffered screen: a software one it is. SDL
    // itself marks it frameless (0x20), as there is no window manager.
    EXPECT_EQ(run.lines[0], "driver slcd screen 320x240 bpp 32 pitch 1280 flags 20");

    Image splash = readPng(ASSET_DIR "/splash.png");
    ASSERT_EQ(splash.w, 320);
    Image first = readPng(shots + "-splash.png");
    ASSERT_EQ(first.w, 320);
    std::string where;
    EXPECT_EQ(differences(first, splash, &where), 0) << "splash frame: " << where;

    int textW = 0, textH = 0;
    std::vector<bool> text;
    ASSERT_TRUE(renderTextMask(&textW, &textH, &text));
    ASSERT_EQ(run.lines.size(), 2u) << run.output;
    EXPECT_EQ(run.lines[1], "text " + std::to_string(textW) + "x" + std::to_string(textH));
    Image second = readPng(shots + "-composed.png");
    ASSERT_EQ(second.w, 320);
    EXPECT_EQ(differences(second, composedFrame(splash, textW, textH, text), &where), 0)
        << "composed frame: " << where;
}

// ---- the game under the system's quit request ----

// The game drops quit events, but drains its queue with every step, and every
// poll asks the system again: a request held on, as a closed window holds it,
// must not keep that loop busy. A pressed meanwhile must still start a game.
TEST(PortModules, TheGamePlaysOnAfterAHeldQuitRequest) {
    if (!std::ifstream(GAME_MODULE)) {
        GTEST_SKIP() << "the game module was not built: " << GAME_MODULE;
    }
    struct Shots {
        Image splash, game;
    };
    auto play = [](const std::string& name, const std::string& script) {
        const std::string base = std::string(WORK_DIR) + "/" + name;
        std::ofstream(base + ".script") << script;
        SimRun run = runImage(GAME_MODULE, name,
                              {"--until", "3200ms", "--input", base + ".script", "--screenshot",
                               "1800ms:" + base + "-splash.png", "--screenshot",
                               "3s:" + base + "-game.png"});
        EXPECT_EQ(run.status, 69) << name << ": the game runs until the time limit\n" << run.output;
        return Shots{readPng(base + "-splash.png"), readPng(base + "-game.png")};
    };
    const Shots asked = play("game_quit", "500ms QUIT\n2s QUIT A\n2200ms QUIT\n");
    const Shots calm = play("game_calm", "2s A\n2200ms -\n");
    ASSERT_EQ(calm.splash.w, 320);
    ASSERT_EQ(calm.game.w, 320);
    ASSERT_EQ(asked.splash.w, 320);
    ASSERT_EQ(asked.game.w, 320);

    std::string where;
    EXPECT_EQ(differences(asked.splash, calm.splash, &where), 0) << "splash: " << where;
    const int pixels = 320 * 240;
    EXPECT_GT(differences(calm.game, calm.splash, &where), pixels / 4)
        << "A starts a game without any request";
    // The ball starts from a place that the time picks; all else is the same.
    EXPECT_LT(differences(asked.game, calm.game, &where), pixels / 100)
        << "the game screen after the request: " << where;
}

// The kernel's tick count wraps 3.8 s into this run, while the ball of the
// game A started at 0.5 s is in play (it waits 3 s, then crosses the field):
// the game goes on stepping across the wrap, the ball moving with every
// frame, and Up, pressed after the wrap, moves the left paddle. A run
// without Up shows the same until then.
TEST(PortModules, TheGamePlaysAndAnswersAcrossTheTickCountsWrap) {
    if (!std::ifstream(GAME_MODULE)) {
        GTEST_SKIP() << "the game module was not built: " << GAME_MODULE;
    }
    const std::string wrapSoon = std::to_string((uint64_t{1} << 32) - 380);
    struct Play {
        Image beforeUp, afterUp;
        std::vector<std::pair<uint64_t, std::string>> frames; // time, hash
    };
    auto play = [&](const std::string& name, const std::string& script) {
        const std::string base = std::string(WORK_DIR) + "/" + name;
        std::ofstream(base + ".script") << script;
        SimRun run = runImage(GAME_MODULE, name,
                              {"--tick-start", wrapSoon, "--until", "6s", "--input",
                               base + ".script", "--frame-log", base + ".frames", "--screenshot",
                               "4400ms:" + base + "-before.png", "--screenshot",
                               "5500ms:" + base + "-after.png"});
        EXPECT_EQ(run.status, 69) << name << "\n" << run.output;
        Play p{readPng(base + "-before.png"), readPng(base + "-after.png"), {}};
        std::ifstream frames(base + ".frames");
        for (std::string line; std::getline(frames, line);) {
            unsigned long long micros = 0, number = 0;
            char hash[40] = "";
            if (std::sscanf(line.c_str(), "%llu %llu %39s", &micros, &number, hash) == 3) {
                p.frames.emplace_back(micros, hash);
            }
        }
        return p;
    };
    const Play up = play("wrap_up", "500ms A\n700ms -\n4500ms UP\n5200ms -\n");
    const Play calm = play("wrap_calm", "500ms A\n700ms -\n");
    ASSERT_EQ(up.beforeUp.w, 320);
    ASSERT_EQ(up.afterUp.w, 320);
    ASSERT_EQ(calm.afterUp.w, 320);

    // From just after the wrap until the ball leaves the field, every frame
    // shows it somewhere else: no still picture.
    size_t frames = 0, moved = 0;
    std::string previous;
    for (const auto& [micros, hash] : calm.frames) {
        if (micros >= 3'850'000 && micros < 4'300'000) {
            ++frames;
            moved += hash != previous ? 1 : 0;
        }
        previous = hash;
    }
    EXPECT_GE(frames, 25u) << "frames drawn from 3.85 s to 4.3 s";
    EXPECT_EQ(moved, frames) << "frames that differ from the one before";

    std::string where;
    EXPECT_EQ(differences(up.beforeUp, calm.beforeUp, &where), 0) << "before Up: " << where;
    // The left paddle (x 5 to 20) went from the middle to the top.
    EXPECT_NE(up.afterUp.at(12, 20), calm.afterUp.at(12, 20));
    EXPECT_NE(up.afterUp.at(12, 120), calm.afterUp.at(12, 120));
}

} // namespace
