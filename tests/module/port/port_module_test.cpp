// Runs the port's test modules in the simulator, headless, and checks what
// they report on the debug line and what the panel showed.
#include <gtest/gtest.h>

#include <sim_support/process.h>
#include <sim_support/report.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include "mode_cases.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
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

// ---- video modes ----

// What the panel must show for a shadow surface of each mode: its pixels as
// panel colours (15/16 bits widened by repeating their top bits, 8 bits
// through the palette), centred when it fits, else scaled down to fit with
// its aspect kept, at exactly 2:1 as the average (rounded down) of each 2x2
// block, otherwise as the source pixel nearest each panel pixel's centre.
struct ShadowPicture {
    int w = 0, h = 0, bpp = 0;
    std::vector<uint32_t> raw; // as the module wrote them; 0 where it did not
    std::array<uint32_t, 256> palette{};
};

uint32_t widen5(uint32_t v) { return v << 3 | v >> 2; }
uint32_t widen6(uint32_t v) { return v << 2 | v >> 4; }

uint32_t panelColour(const ShadowPicture& s, uint32_t v) {
    switch (s.bpp) {
    case 8:
        return s.palette[v & 0xFF];
    case 15:
        return widen5((v >> 10) & 31) << 16 | widen5((v >> 5) & 31) << 8 | widen5(v & 31);
    case 16:
        return widen5((v >> 11) & 31) << 16 | widen6((v >> 5) & 63) << 8 | widen5(v & 31);
    default:
        return v & 0xFFFFFF;
    }
}

Image expectedPanel(const ShadowPicture& s) {
    Image panel{320, 240, std::vector<uint8_t>(320 * 240 * 3, 0)};
    auto at = [&](int x, int y) { return panelColour(s, s.raw[size_t(y) * s.w + x]); };
    int outW = s.w, outH = s.h;
    if (s.w > 320 || s.h > 240) {
        if (320 * s.h <= 240 * s.w) {
            outW = 320, outH = s.h * 320 / s.w;
        } else {
            outH = 240, outW = s.w * 240 / s.h;
        }
    }
    const int left = (320 - outW) / 2, top = (240 - outH) / 2;
    const bool halved = 2 * outW == s.w && 2 * outH == s.h;
    for (int py = 0; py < outH; py++) {
        for (int px = 0; px < outW; px++) {
            uint32_t colour;
            if (outW == s.w && outH == s.h) {
                colour = at(px, py);
            } else if (halved) {
                const uint32_t four[4] = {at(2 * px, 2 * py), at(2 * px + 1, 2 * py),
                                          at(2 * px, 2 * py + 1), at(2 * px + 1, 2 * py + 1)};
                colour = 0;
                for (int shift : {0, 8, 16}) {
                    uint32_t sum = 0;
                    for (uint32_t c : four)
                        sum += (c >> shift) & 0xFF;
                    colour |= (sum / 4) << shift;
                }
            } else {
                colour = at((2 * px + 1) * s.w / (2 * outW), (2 * py + 1) * s.h / (2 * outH));
            }
            panel.set(left + px, top + py, colour);
        }
    }
    return panel;
}

void drawPicture(ShadowPicture& s, uint32_t seed, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (mode_cases::drawn(x, y))
                s.raw[size_t(y) * s.w + x] = mode_cases::raw(x, y, seed);
}

void setPalette(ShadowPicture& s, uint32_t seed) {
    for (int i = 0; i < 256; i++) {
        uint8_t r, g, b;
        mode_cases::paletteColour(i, seed, &r, &g, &b);
        s.palette[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
}

struct ExpectedFrame {
    std::string what;
    Image panel;
};

// SDL_Init shows the panel once, where SDL's own arrow would have appeared:
// port_modes's frames come after that one.
constexpr size_t kFramesBeforeModes = 1;

// Every flushed frame of port_modes's cases, in order.
std::vector<ExpectedFrame> expectedModeFrames() {
    using namespace mode_cases;
    std::vector<ExpectedFrame> frames;
    for (int i = 0; i < kCaseCount; i++) {
        const Case& c = kCases[i];
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + "x" +
                                 std::to_string(c.bpp);
        ShadowPicture s;
        s.w = c.w, s.h = c.h, s.bpp = c.bpp;
        s.raw.assign(size_t(c.w) * c.h, 0);
        setPalette(s, seedOf(i, 0));
        drawPicture(s, seedOf(i, 0), 0, 0, c.w, c.h);
        frames.push_back({name + " whole", expectedPanel(s)});
        if (c.steps & RECTANGLE) {
            int x, y, w, h;
            rectangleOf(c, &x, &y, &w, &h);
            drawPicture(s, seedOf(i, 1), x, y, w, h);
            frames.push_back({name + " rectangle", expectedPanel(s)});
        }
        if (c.steps & PALETTE) {
            setPalette(s, seedOf(i, 2));
            frames.push_back({name + " palette", expectedPanel(s)});
        }
    }
    return frames;
}

TEST(PortModules, EveryModeShowsItsPictureOnThePanel) {
    const std::vector<ExpectedFrame> frames = expectedModeFrames();
    const std::string shots = std::string(WORK_DIR) + "/port_modes-frame";
    std::vector<std::string> options;
    for (size_t n = 1; n <= frames.size(); n++) {
        options.push_back("--screenshot");
        options.push_back("frame:" + std::to_string(kFramesBeforeModes + n) + ":" + shots +
                          std::to_string(n) + ".png");
    }
    SimRun run = runModule("port_modes", options);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> offered = {
        "listed 1280x960",
        "listed 640x480",
        "listed 320x240",
        "ok 640x480x16 16 648x488x16 16 1281x960x16 0 320x240x8 8 100x100x12 16 1x1x32 32",
        "1600x1200 refused: No video mode large enough for 1600x1200",
    };
    ASSERT_GE(run.lines.size(), offered.size()) << run.output;
    EXPECT_EQ(std::vector<std::string>(run.lines.begin(), run.lines.begin() + offered.size()),
              offered);
    // The panel's own mode has no palette flag; an 8-bit screen's palette is
    // the driver's (SDL_HWPALETTE, 0x20000000); all are frameless (0x20).
    EXPECT_EQ(run.lines[offered.size()], "case 0: 320x240x32 pitch 1280 flags 20");
    EXPECT_EQ(run.lines[offered.size() + 2], "case 2: 320x240x8 pitch 320 flags 20000020");
    EXPECT_EQ(run.lines[offered.size() + 5], "case 5: 161x121x15 pitch 324 flags 20");

    for (size_t n = 1; n <= frames.size(); n++) {
        const ExpectedFrame& want = frames[n - 1];
        Image got = readPng(shots + std::to_string(n) + ".png");
        ASSERT_EQ(got.w, 320) << "frame " << n << " (" << want.what << ") missing";
        std::string where;
        EXPECT_EQ(differences(got, want.panel, &where), 0)
            << "frame " << n << " (" << want.what << "): " << where;
    }
}

// An overlay lands inside the part of the panel its screen rectangle covers,
// whatever the mode: the rest of the panel keeps the screen's picture.
TEST(PortModules, AnOverlayIsDrawnInsideItsRectangleInEveryMode) {
    struct Shown {
        int w, h, bpp;
        uint32_t seed;
        int x, y, ow, oh; // where on the screen, clipped to it
        int left, top;    // the screen's place on the panel
        int scale;        // screen pixels a panel pixel
    };
    const Shown shown[] = {
        {200, 150, 16, 1001, 150, 100, 50, 50, 60, 45, 1},
        {640, 480, 32, 1002, 300, 200, 150, 100, 0, 0, 2},
        {320, 240, 32, 1003, 10, 10, 64, 48, 0, 0, 1},
    };
    const size_t firstFrame = kFramesBeforeModes + expectedModeFrames().size() + 1;
    const std::string shots = std::string(WORK_DIR) + "/port_modes-overlay";
    std::vector<std::string> options;
    for (size_t i = 0; i < std::size(shown); i++) {
        options.push_back("--screenshot");
        options.push_back("frame:" + std::to_string(firstFrame + 2 * i + 1) + ":" + shots +
                          std::to_string(i) + ".png");
    }
    SimRun run = runModule("port_modes", options);
    ASSERT_EQ(run.status, 0) << run.output;
    for (size_t i = 0; i < std::size(shown); i++) {
        const Shown& o = shown[i];
        SCOPED_TRACE(std::to_string(o.w) + "x" + std::to_string(o.h) + "x" +
                     std::to_string(o.bpp));
        ShadowPicture s;
        s.w = o.w, s.h = o.h, s.bpp = o.bpp;
        s.raw.assign(size_t(o.w) * o.h, 0);
        drawPicture(s, o.seed, 0, 0, o.w, o.h);
        const Image picture = expectedPanel(s);
        const Image got = readPng(shots + std::to_string(i) + ".png");
        ASSERT_EQ(got.w, 320);
        // The overlay's panel rectangle, and a pixel's margin around it where
        // a 2:1 block may mix both.
        const int x0 = o.left + o.x / o.scale, y0 = o.top + o.y / o.scale;
        const int x1 = o.left + (o.x + o.ow) / o.scale, y1 = o.top + (o.y + o.oh) / o.scale;
        const uint32_t grey = got.at((x0 + x1) / 2, (y0 + y1) / 2);
        const int r = grey >> 16, g = (grey >> 8) & 0xFF, b = grey & 0xFF;
        EXPECT_GT(r, 120) << "the overlay is light grey";
        EXPECT_LE(std::abs(r - g) + std::abs(g - b), 16) << std::hex << grey;
        int outside = 0, inside = 0;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                const bool near = x >= x0 - 1 && x <= x1 && y >= y0 - 1 && y <= y1;
                if (!near && got.at(x, y) != picture.at(x, y))
                    outside++;
                if (in && x > x0 && y > y0 && x < x1 - 1 && y < y1 - 1 && got.at(x, y) != grey)
                    inside++;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels changed outside the overlay";
        EXPECT_EQ(inside, 0) << "pixels of the overlay not its colour";
    }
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

// ---- the touch panel as SDL's mouse ----

// Runs `module` with a script that chooses its mode with `modeKey` at 300 ms,
// plays `middle` and presses START at 2.5 s.
SimRun runWithScript(const std::string& module, const std::string& name, const char* modeKey,
                     const std::string& middle, const std::vector<std::string>& options = {}) {
    const std::string script = std::string(WORK_DIR) + "/" + name + ".script";
    std::ofstream(script) << "300ms " << modeKey << "\n400ms -\n"
                          << middle << "2500ms START\n2600ms -\n";
    std::vector<std::string> all = {"--input", script};
    all.insert(all.end(), options.begin(), options.end());
    return runModule(module, all);
}

struct TouchCase {
    const char* name;
    const char* modeKey;
    const char* touches; // script lines between 1 s and 2.5 s
    std::vector<std::string> reported; // after the mode's line
};

// What port_touch's SDL reports of touches given by an input script: the
// events and SDL_GetMouseState, in the coordinates of the program's mode.
TEST(PortModules, TheTouchPanelIsSdlsMouseInTheModesCoordinates) {
    const TouchCase cases[] = {
        {"panel_press_drag_release", "UP",
         "1000ms TOUCH 100,50\n1200ms TOUCH 120,60\n1400ms -\n",
         {"mode 320x240x32", "motion 100,50 rel 100,50 state 0", "down 100,50 button 1",
          "state 100,50 buttons 1 rel 100,50", "motion 120,60 rel 20,10 state 1",
          "state 120,60 buttons 1 rel 20,10", "up 120,60 button 1",
          "state 120,60 buttons 0 rel 0,0"}},
        {"scaled_640x480_twice_the_panel", "DOWN",
         "1000ms TOUCH 100,50\n1200ms TOUCH 101,50\n1400ms -\n",
         {"mode 640x480x16", "motion 200,100 rel 200,100 state 0", "down 200,100 button 1",
          "state 200,100 buttons 1 rel 200,100", "motion 202,100 rel 2,0 state 1",
          "state 202,100 buttons 1 rel 2,0", "up 202,100 button 1",
          "state 202,100 buttons 0 rel 0,0"}},
        {"scaled_1280x960_four_times", "RIGHT", "1000ms TOUCH 319,239\n1100ms -\n",
         {"mode 1280x960x32", "motion 1276,956 rel 1276,956 state 0", "down 1276,956 button 1",
          "state 1276,956 buttons 1 rel 1276,956", "up 1276,956 button 1",
          "state 1276,956 buttons 0 rel 0,0"}},
        // 160x120 lies at (80, 60) on the panel: a touch on the black around
        // it is no press, even slid inside; one inside drags to its edge.
        {"centred_outside_is_ignored_and_drags_clamp", "LEFT",
         "1000ms TOUCH 10,10\n1100ms TOUCH 100,100\n1200ms -\n"
         "1500ms TOUCH 100,100\n1600ms TOUCH 300,230\n1700ms -\n",
         {"mode 160x120x8", "motion 20,40 rel 20,40 state 0", "down 20,40 button 1",
          "state 20,40 buttons 1 rel 20,40", "motion 159,119 rel 139,79 state 1",
          "state 159,119 buttons 1 rel 139,79", "up 159,119 button 1",
          "state 159,119 buttons 0 rel 0,0"}},
        // Shorter than a frame: the firmware keeps it for the next read.
        {"a_tap_between_two_frames", "UP", "1000ms TOUCH 50,60\n1012ms -\n",
         {"mode 320x240x32", "motion 50,60 rel 50,60 state 0", "down 50,60 button 1",
          "state 50,60 buttons 1 rel 50,60", "up 50,60 button 1",
          "state 50,60 buttons 0 rel 0,0"}},
        // SDL_WarpMouse moves the pointer SDL reports until the finger moves.
        {"a_warp_holds_until_the_finger_moves", "UP",
         "1000ms TOUCH 100,50\n1200ms A TOUCH 100,50\n1300ms TOUCH 100,50\n"
         "1400ms TOUCH 110,50\n1500ms -\n",
         {"mode 320x240x32", "motion 100,50 rel 100,50 state 0", "down 100,50 button 1",
          "state 100,50 buttons 1 rel 100,50", "warp", "motion 160,120 rel 60,70 state 1",
          "state 160,120 buttons 1 rel 60,70", "motion 110,50 rel -50,-70 state 1",
          "state 110,50 buttons 1 rel -50,-70", "up 110,50 button 1",
          "state 110,50 buttons 0 rel 0,0"}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRun run = runWithScript("port_touch", c.name, c.modeKey, c.touches);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.lines, c.reported) << run.output;
    }
}

// SDL's arrow is not drawn: the finger is the pointer. A cursor the program
// makes is drawn by SDL into the screen at the finger (its hot spot, the
// top left corner, there), 8x8 in the mode's pixels.
TEST(PortModules, OnlyACursorOfTheProgramsOwnIsDrawnAtTheFinger) {
    const struct {
        const char* name;
        const char* modeKey;
        int side; // the cursor's side on the panel
    } cases[] = {{"cursor_panel", "UP", 8}, {"cursor_640x480", "DOWN", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = std::string(WORK_DIR) + "/" + c.name + "-before.png";
        const std::string after = std::string(WORK_DIR) + "/" + c.name + "-after.png";
        const SimRun run = runWithScript(
            "port_touch", c.name, c.modeKey,
            "1000ms TOUCH 100,50\n1100ms B TOUCH 100,50\n1200ms TOUCH 100,50\n1600ms -\n",
            {"--screenshot", "1050ms:" + before, "--screenshot", "1400ms:" + after});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "cursor shown 1"),
                  run.lines.end())
            << run.output;
        const Image beforeShot = readPng(before), afterShot = readPng(after);
        ASSERT_EQ(beforeShot.w, 320);
        ASSERT_EQ(afterShot.w, 320);
        int lit = 0;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                lit += beforeShot.at(x, y) != 0;
            }
        }
        EXPECT_EQ(lit, 0) << "no arrow under the finger";
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                const bool inCursor = x >= 100 && x < 100 + c.side && y >= 50 && y < 50 + c.side;
                ASSERT_EQ(afterShot.at(x, y), inCursor ? 0xFFFFFFu : 0u) << x << "," << y;
            }
        }
    }
}

// ---- gamma ----

// SDL_SetGamma(2.0) takes grey 64 to 128 on the panel in every mode (SDL's
// ramp: 65535 * (64/256)^(1/2)); the program reads its screen back as it
// drew it; gamma 1.0 shows it as drawn again.
TEST(PortModules, GammaRampsShowOnThePanelInEveryMode) {
    const struct {
        const char* name;
        const char* modeKey;
        const char* mode;
        const char* drawn; // the first pixel as the program reads it
    } cases[] = {
        {"gamma_panel", "UP", "mode 320x240x32", "first pixel 404040"},
        {"gamma_640x480x16", "DOWN", "mode 640x480x16", "first pixel 4208"},
        {"gamma_palette", "LEFT", "mode 320x240x8", "first pixel 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string(WORK_DIR) + "/" + c.name;
        const SimRun run =
            runWithScript("port_gamma", c.name, c.modeKey,
                          "1000ms X\n1100ms -\n1500ms Y\n1600ms -\n",
                          {"--screenshot", "900ms:" + base + "-1.png", "--screenshot",
                           "1300ms:" + base + "-2.png", "--screenshot", "2s:" + base + "-1again.png"});
        EXPECT_EQ(run.status, 0) << run.output;
        const std::vector<std::string> expected = {
            c.mode, c.drawn, "gamma 20/10: 0, ramp at 64: 32768", "gamma 10/10: 0, ramp at 64: 16448"};
        EXPECT_EQ(run.lines, expected) << run.output;
        // 16 bits: 64 is 8 of 31 red and blue, 16 of 63 green: 66, 65, 66 on the
        // panel, which the ramp takes to 129, 128, 129.
        const uint32_t grey = std::string(c.modeKey) == "DOWN" ? 0x424142 : 0x404040;
        const uint32_t ramped = std::string(c.modeKey) == "DOWN" ? 0x818081 : 0x808080;
        for (const auto& [suffix, colour] :
             {std::pair{"-1.png", grey}, {"-2.png", ramped}, {"-1again.png", grey}}) {
            const Image shot = readPng(base + suffix);
            ASSERT_EQ(shot.w, 320) << suffix;
            int wrong = 0;
            for (int y = 0; y < 240; y++) {
                for (int x = 0; x < 320; x++) {
                    wrong += shot.at(x, y) != colour;
                }
            }
            EXPECT_EQ(wrong, 0) << suffix << " at 160,120: " << std::hex << shot.at(160, 120);
        }
    }
}

// ---- the window's mouse ----

// vandro-sim's window at scale 2 under Xvfb: once the module has set its
// mode, xdotool presses the left button at (200, 100) of the window, drags to
// (240, 120) and lets go; port_touch in the panel's mode hears a press at
// (100, 50), a drag to (120, 60) and the release there, on the simulator's
// standard error as it runs (the script waits for the module's first line
// before it clicks). The window's recording replays the same run headless.
TEST(PortModules, TheWindowsMouseIsTheFingerAtPanelCoordinates) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool"}) {
        if (!std::ifstream(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    const std::string script = std::string(WORK_DIR) + "/window_click.script";
    std::ofstream(script) << "300ms UP\n400ms -\n8s START\n8100ms -\n";
    const std::string errors = std::string(WORK_DIR) + "/window_click.err";
    const char* session = R"(
"$1" --scale 2 --mute --input "$2" --record "$5" --until 30s "$3" 2>"$4" &
sim=$!
window=$(xdotool search --sync --onlyvisible --name 'vandro-sim')
until grep -q 'port: mode' "$4" || ! kill -0 $sim 2>/dev/null; do sleep 0.1; done
sleep 0.5
xdotool mousemove --window "$window" 200 100 mousedown 1
sleep 0.4
xdotool mousemove --window "$window" 240 120
sleep 0.4
xdotool mouseup 1
wait $sim
)";
    sim_support::Process xvfb("/usr/bin/xvfb-run");
    const std::string recorded = std::string(WORK_DIR) + "/window_click.recorded";
    xvfb.args({"-a", "-s", "-screen 0 1024x768x24", "/bin/sh", "-c", session, "click", SIMULATOR,
               script, std::string(MODULE_DIR) + "/port_touch.app", errors, recorded})
        .mergeErrors()
        .timeout(120);
    const sim_support::Outcome outcome = xvfb.run();
    std::ifstream in(errors);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(outcome.status, 0) << outcome.out << err;
    for (const char* line :
         {"port: mode 320x240x32\n", "port: down 100,50 button 1\n",
          "port: motion 120,60 rel 20,10 state 1\n", "port: up 120,60 button 1\n"}) {
        EXPECT_NE(err.find(line), std::string::npos) << line << outcome.out << err;
    }
    // The recording replays headless as the module heard it in the window.
    std::vector<std::string> windowed;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("port: ", 0) == 0) {
            windowed.push_back(line.substr(6));
        }
    }
    const SimRun replay = runModule("port_touch", {"--input", recorded});
    EXPECT_EQ(replay.status, 0) << replay.output;
    EXPECT_EQ(replay.lines, windowed) << replay.output;
}

} // namespace
