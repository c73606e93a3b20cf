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
#include <optional>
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
SimRun runImageAt(const std::string& image, const std::string& base,
                  const std::vector<std::string>& options);

SimRun runImage(const std::string& image, const std::string& name,
                const std::vector<std::string>& options) {
    const std::string base = std::string(WORK_DIR) + "/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             name;
    return runImageAt(image, base, options);
}

// `base` names the run's files: base.json for the report.
SimRun runImageAt(const std::string& image, const std::string& base,
                  const std::vector<std::string>& options) {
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

TEST(PortModules, TicksWrapAroundLateInTheKernelsCount) {
    // 429,067,662 ticks are 2^32 ms: the millisecond count wraps around there
    // and goes on, so differences stay right across it.
    SimRun run = runModule("port_ticks", {"--tick-start", "429067000"});
    ASSERT_EQ(run.status, 0) << run.output;
    TickRun t = parseTicks(run);
    ASSERT_GE(t.startTick, 429067000u);
    ASSERT_GT(t.endTick, 429067662u);
    EXPECT_EQ(t.endMs, uint32_t(tickMs(t.endTick) - tickMs(t.startTick)));
    ASSERT_FALSE(t.delays.empty());
    const Delay& longest = t.delays.back();
    EXPECT_EQ(longest.ticks, 4394u);
    EXPECT_GE(longest.elapsedMs, 43983u) << "the long delay across the wrap";
    EXPECT_LE(longest.elapsedMs, 43984u);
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
    // clock() wraps 167 ms after this start, while input is locked.
    expectKeyEvents(
        runModule("port_keys", {"--tick-start", "429480", "--input", SCRIPT_DIR "/keys.script"}));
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

// ---- threads, locks and timers ----

// One run of port_threads serves every case: the module runs them one after
// another and reports each. The heap is far smaller than the stacks of all
// the threads it starts one after the other.
struct ThreadRun {
    SimRun run;
    std::optional<double> heapBlocksHeld, tasksAlive;
    std::string error;
};

const ThreadRun& threadRun() {
    static const ThreadRun cached = [] {
        ThreadRun t;
        // The suites run side by side, each with a run of its own.
        const std::string suite =
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        std::string base = std::string(WORK_DIR) + "/port_threads-" + suite;
        for (size_t i = std::string(WORK_DIR).size() + 1; i < base.size(); ++i)
            if (base[i] == '/')
                base[i] = '-';
        t.run = runImageAt(std::string(MODULE_DIR) + "/port_threads.app", base,
                           {"--heap-limit", "4M"});
        const sim_support::Report report = sim_support::Report::load(base + ".json");
        t.heapBlocksHeld = report.number("heap_blocks_held");
        t.tasksAlive = report.number("tasks_alive");
        t.error = report.text("error");
        return t;
    }();
    return cached;
}

class PortThreadCase : public ::testing::TestWithParam<const char*> {};

TEST_P(PortThreadCase, Passes) {
    const ThreadRun& t = threadRun();
    const std::string prefix = std::string("case ") + GetParam() + " ";
    for (const std::string& line : t.run.lines) {
        if (line.rfind(prefix, 0) == 0) {
            EXPECT_EQ(line, prefix + "pass") << t.run.output;
            return;
        }
    }
    ADD_FAILURE() << "no report of the case\n" << t.run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Threads, PortThreadCase,
    ::testing::Values("semaphore_times_out", "semaphore_try_wait",
                      "semaphore_post_ends_timed_wait", "semaphore_serves_in_order",
                      "mutex_recursive", "cond_broadcast", "cond_signal", "cond_wait_times_out",
                      "thread_identity", "thread_priorities", "thread_child_below_parent",
                      "thread_stacks_freed",
                      "thread_kill_waiter", "thread_priorities_run_out", "timer_period",
                      "timer_removed_in_callback", "timer_set_timer", "timer_busy_main"));

// Main returns with three threads and the timer thread still running, one of
// them waiting on a semaphore, one on a mutex: the runtime stops them all
// before it gives back the heap, and nothing is left.
TEST(PortModules, ThreadsStillRunningAtTheEndAreStopped) {
    const ThreadRun& t = threadRun();
    ASSERT_EQ(t.run.status, 0) << t.run.output;
    ASSERT_FALSE(t.run.lines.empty());
    EXPECT_EQ(t.run.lines.back(), "done");
    EXPECT_EQ(t.tasksAlive.value_or(-1), 0) << t.error;
    EXPECT_EQ(t.heapBlocksHeld.value_or(-1), 0) << t.run.output;
}

// ---- the buttons as a joystick ----

TEST(PortModules, ButtonsAreAlsoJoystickZero) {
    SimRun run = runModule("port_joystick", {"--input", SCRIPT_DIR "/joystick.script"});
    ASSERT_EQ(run.status, 0) << run.output;
    unsigned long firstMs = 0;
    std::vector<std::string> got = withoutTimes(run.lines, &firstMs);
    std::vector<std::string> expected = {
        "cdrom drives 0",
        "joysticks 1 name Vandro buttons",
        "axes 2 hats 1 balls 0 buttons 12",
        "second joystick refused",
    };
    // Each pump reports the key events first (as before, in the order of their
    // key-status bits), then the joystick's: buttons, hat, axes.
    // Each button alone, in joystick button order.
    struct Press {
        int key;
        int hat;         // the pad's direction, 0 for the other buttons
        int axis, value; // for the pad
    };
    const Press presses[] = {{306, 0, 0, 0},     {308, 0, 0, 0},     {32, 0, 0, 0},
                             {304, 0, 0, 0},     {9, 0, 0, 0},       {8, 0, 0, 0},
                             {27, 0, 0, 0},      {13, 0, 0, 0},      {273, 1, 1, -32767},
                             {274, 4, 1, 32767}, {276, 8, 0, -32767}, {275, 2, 0, 32767}};
    for (int i = 0; i < 12; ++i) {
        const Press& p = presses[i];
        const std::string button = "button " + std::to_string(i);
        const std::string key = "key " + std::to_string(p.key);
        const std::string axis = "axis " + std::to_string(p.axis) + " ";
        expected.push_back(key + " down");
        expected.push_back(button + " down");
        if (p.hat != 0) {
            expected.push_back("hat 0 " + std::to_string(p.hat));
            expected.push_back(axis + std::to_string(p.value));
        }
        expected.push_back(key + " up");
        expected.push_back(button + " up");
        if (p.hat != 0) {
            expected.push_back("hat 0 0");
            expected.push_back(axis + "0");
        }
    }
    // The corners: hat bits combined, both axes; left and right together cancel.
    const std::vector<std::string> corners = {
        "key 273 down", "key 276 down", "button 8 down", "button 10 down", "hat 0 9",
        "axis 0 -32767", "axis 1 -32767",                                            // up left
        "key 275 down", "key 276 up", "button 10 up", "button 11 down", "hat 0 3",
        "axis 0 32767",                                                              // up right
        "key 273 up", "key 274 down", "button 8 up", "button 9 down", "hat 0 6",
        "axis 1 32767",                                                              // down right
        "key 275 up", "key 276 down", "button 10 down", "button 11 up", "hat 0 12",
        "axis 0 -32767",                                                             // down left
        "key 275 down", "key 274 up", "button 9 up", "button 11 down", "hat 0 0", "axis 0 0",
        "axis 1 0",                                                                  // left right
        "key 275 up", "key 276 up", "button 10 up", "button 11 up",                  // none
    };
    expected.insert(expected.end(), corners.begin(), corners.end());
    expected.push_back("done");
    EXPECT_EQ(got, expected) << run.output;
}

} // namespace
