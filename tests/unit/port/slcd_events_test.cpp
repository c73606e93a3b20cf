#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SDL_slcd_events_c.h"
#include "SDL_mouse.h"
#include "control.h"
#include "fake_firmware.h"
#include "fake_sdl.h"

extern "C" VideoBootStrap SLCD_bootstrap;

namespace {

constexpr uint32_t bit(int n) {
    return UINT32_C(1) << n;
}
constexpr int START = 7;
constexpr int A = 31;

class SlcdEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakeFirmware();
        resetFakeSdl();
        std::memset(_control_status, 0, sizeof _control_status);
        std::memset(_control_duration, 0, sizeof _control_duration);
        _control_lock = 0;
        _control_timer = nullptr;
        vandroIgnoreOSEvents = 0;
        fw.ticks = 1000;
        plain.hidden = &plainHidden;
    }
    void TearDown() override {
        control_term();
        resetFakeFirmware();
    }

    void initWithKeys(uint32_t keys) {
        fw.keys = keys;
        SLCD_InitOSKeymap(device);
    }
    // One pump `ticks` kernel ticks after the previous one, with `keys` held.
    void pumpAfter(uint32_t ticks, uint32_t keys) {
        fw.ticks += ticks;
        fw.keys = keys;
        SLCD_PumpEvents(device);
    }
    // Initialises and lets the 25-tick start-up lock run out with no key held.
    void initAndUnlock() {
        initWithKeys(0);
        pumpAfter(25, 0);
        ASSERT_EQ(_control_lock, 0u);
        sdl.keys.clear();
    }

    // A device with no mode set, unless a test sets one.
    SDL_PrivateVideoData plainHidden{};
    SDL_VideoDevice plain{};
    SDL_VideoDevice* device = &plain;
};

TEST_F(SlcdEventsTest, EachKeyBitReportsItsKeyCodeWithTheBitAsScancode) {
    const SDLKey expected[32] = {
        SDLK_UNKNOWN,   SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN,
        SDLK_UNKNOWN,   SDLK_RETURN,  SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN,
        SDLK_LALT,      SDLK_UNKNOWN, SDLK_ESCAPE,  SDLK_UNKNOWN, SDLK_SPACE,   SDLK_TAB,
        SDLK_RIGHT,     SDLK_UNKNOWN, SDLK_UP,      SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN,
        SDLK_UNKNOWN,   SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_DOWN,    SDLK_LEFT,    SDLK_LSHIFT,
        SDLK_BACKSPACE, SDLK_LCTRL,
    };
    initAndUnlock();
    for (int n = 0; n < 32; n++) {
        pumpAfter(1, bit(n));
        pumpAfter(1, 0);
        ASSERT_EQ(sdl.keys.size(), 2u) << "bit " << n;
        EXPECT_EQ(sdl.keys[0].state, SDL_PRESSED);
        EXPECT_EQ(sdl.keys[1].state, SDL_RELEASED);
        for (const KeyReport& r : sdl.keys) {
            EXPECT_EQ(r.keysym.sym, expected[n]) << "bit " << n;
            EXPECT_EQ(r.keysym.scancode, n);
            EXPECT_EQ(r.keysym.mod, KMOD_NONE);
            EXPECT_EQ(r.keysym.unicode, 0);
        }
        sdl.keys.clear();
    }
}

TEST_F(SlcdEventsTest, NoKeyEventDuringTheFirstQuarterSecond) {
    initWithKeys(0);
    for (int tick = 1; tick < 25; tick++) {
        pumpAfter(1, tick % 2 ? 0xFFFFFFFF : 0);
        EXPECT_TRUE(sdl.keys.empty()) << "tick " << tick;
    }
    EXPECT_EQ(fw.judgeCalls, 24) << "the system check runs on locked pumps too";
    pumpAfter(1, bit(START));
    ASSERT_EQ(sdl.keys.size(), 1u);
    EXPECT_EQ(sdl.keys[0].keysym.sym, SDLK_RETURN);
}

TEST_F(SlcdEventsTest, KeysAreComparedWithTheReadingTakenAtInit) {
    // A held from before the start until after the lock: no press. Start held
    // at the start and let go during the lock: a release, which SDL discards.
    initWithKeys(bit(A) | bit(START));
    pumpAfter(10, bit(A));
    pumpAfter(15, bit(A));
    ASSERT_EQ(sdl.keys.size(), 1u);
    EXPECT_EQ(sdl.keys[0].state, SDL_RELEASED);
    EXPECT_EQ(sdl.keys[0].keysym.sym, SDLK_RETURN);
}

TEST_F(SlcdEventsTest, ChangesAreReportedInAscendingBitOrder) {
    initAndUnlock();
    pumpAfter(1, bit(A) | bit(START) | bit(0));
    ASSERT_EQ(sdl.keys.size(), 3u);
    EXPECT_EQ(sdl.keys[0].keysym.scancode, 0);
    EXPECT_EQ(sdl.keys[0].keysym.sym, SDLK_UNKNOWN) << "unmapped bits are reported too";
    EXPECT_EQ(sdl.keys[1].keysym.sym, SDLK_RETURN);
    EXPECT_EQ(sdl.keys[2].keysym.sym, SDLK_LCTRL);
}

TEST_F(SlcdEventsTest, APressShorterThanAPumpIntervalIsNotSeen) {
    initAndUnlock();
    pumpAfter(1, bit(START));
    fw.keys = 0;                   // let go...
    fw.keys = bit(START) | bit(A); // ...and pressed again, before the next pump
    pumpAfter(1, bit(START));
    EXPECT_EQ(sdl.keys.size(), 1u);
    pumpAfter(1, bit(START));
    EXPECT_EQ(sdl.keys.size(), 1u) << "a held key is not reported again";
}

// With translation on, a press carries the character its key types, never
// the key's bit, which stays the scancode; a release carries none.
TEST_F(SlcdEventsTest, UnicodeIsTheCharacterOfThePressedKey) {
    struct Case {
        const char* button;
        int bit;
        Uint16 unicode;
    };
    const Case cases[] = {
        {"Start (Return)", 7, 13}, {"R (Backspace)", 30, 8}, {"L (Tab)", 17, 9},
        {"Select (Escape)", 14, 27}, {"X (Space)", 16, 32},   {"A (Left Ctrl)", 31, 0},
        {"B (Left Alt)", 12, 0},   {"Up", 20, 0},             {"unmapped bit 0", 0, 0},
    };
    initAndUnlock();
    SDL_TranslateUNICODE = 1;
    for (const Case& c : cases) {
        pumpAfter(1, bit(c.bit));
        pumpAfter(1, 0);
        ASSERT_EQ(sdl.keys.size(), 2u) << c.button;
        EXPECT_EQ(sdl.keys[0].keysym.unicode, c.unicode) << c.button;
        EXPECT_EQ(sdl.keys[0].keysym.scancode, c.bit) << c.button;
        EXPECT_EQ(sdl.keys[1].keysym.unicode, 0) << c.button << " released";
        EXPECT_EQ(sdl.keys[1].keysym.scancode, c.bit) << c.button << " released";
        sdl.keys.clear();
    }
}

TEST_F(SlcdEventsTest, EveryPumpTurnsANegativeSystemAnswerIntoAQuit) {
    initWithKeys(0);
    struct Step {
        int judge;
        int quits;
    };
    for (const Step& s :
         {Step{0, 0}, Step{1, 0}, Step{-1, 1}, Step{-1, 2}, Step{-5, 3}, Step{0, 3}}) {
        fw.judgeResult = s.judge;
        pumpAfter(1, 0);
        EXPECT_EQ(sdl.quits, s.quits) << "system answer " << s.judge;
    }
    EXPECT_EQ(fw.judgeCalls, 6);
}

TEST_F(SlcdEventsTest, IgnoreOsEventsEvenWhenEmptySkipsTheSystemCheck) {
    sdl.env["VANDRO_IGNORE_OS_EVENTS"] = "";
    fw.judgeResult = -1;
    initWithKeys(0);
    for (int i = 0; i < 30; i++) {
        pumpAfter(1, 0);
    }
    EXPECT_EQ(fw.judgeCalls, 0);
    EXPECT_EQ(sdl.quits, 0);
    sdl.env.clear();
    initWithKeys(0);
    pumpAfter(1, 0);
    EXPECT_EQ(fw.judgeCalls, 0) << "the flag is never cleared";
}

TEST_F(SlcdEventsTest, ASecondInitTakesANewReadingAndStartsANewLock) {
    initAndUnlock();
    pumpAfter(1, bit(START));
    sdl.keys.clear();
    initWithKeys(bit(START) | bit(A));
    pumpAfter(24, bit(START) | bit(A));
    EXPECT_TRUE(sdl.keys.empty());
    pumpAfter(1, bit(START));
    ASSERT_EQ(sdl.keys.size(), 1u);
    EXPECT_EQ(sdl.keys[0].keysym.sym, SDLK_LCTRL);
    EXPECT_EQ(sdl.keys[0].state, SDL_RELEASED);
}

// ---- the touch panel as SDL's mouse ----

class SlcdTouchTest : public SlcdEventsTest {
  protected:
    void TearDown() override {
        if (device != &plain) {
            device->VideoQuit(device);
            device->free(device);
        }
        SlcdEventsTest::TearDown();
    }
    // The driver with a mode set, as SDL sets one.
    void setMode(int w, int h, int bpp) {
        device = SLCD_bootstrap.create(0);
        ASSERT_NE(device, nullptr);
        SDL_PixelFormat format{};
        ASSERT_EQ(device->VideoInit(device, &format), 0);
        ASSERT_EQ(device->SetVideoMode(device, &screen, w, h, bpp, 0), &screen);
        device->screen = &screen;
    }

    SDL_Surface screen{};
};

struct TouchStep {
    bool pressed;
    int x, y; // panel pixels
    std::vector<MouseReport> reports; // what SDL is told at the pump after
};

struct TouchCase {
    const char* name;
    int w, h, bpp;
    std::vector<TouchStep> steps;
};

constexpr MouseReport motion(Sint16 x, Sint16 y) {
    return {false, 0, x, y};
}
constexpr MouseReport down(Sint16 x, Sint16 y) {
    return {true, SDL_PRESSED, x, y};
}
constexpr MouseReport up(Sint16 x, Sint16 y) {
    return {true, SDL_RELEASED, x, y};
}

// Positions are the mode's: the panel's own, twice the panel's for 640x480,
// four times for 1280x960, less the black border for a smaller mode. A
// finger that lands on the border is no press until it lifts; one that
// presses inside drags on to the picture's edge.
TEST_F(SlcdTouchTest, TheFingerIsButtonOneAtThePlaceInTheModesPixels) {
    const TouchCase cases[] = {
        {"the panel's mode: press, drag, hold, release",
         320, 240, 32,
         {{true, 100, 50, {motion(100, 50), down(100, 50)}},
          {true, 110, 60, {motion(110, 60)}},
          {true, 110, 60, {}},
          {false, 110, 60, {up(110, 60)}},
          {false, 110, 60, {}}}},
        {"640x480: twice the panel's place; lifted somewhere new",
         640, 480, 16,
         {{true, 100, 50, {motion(200, 100), down(200, 100)}},
          {true, 101, 50, {motion(202, 100)}},
          {false, 150, 120, {motion(300, 240), up(300, 240)}}}},
        {"1280x960: four times", 1280, 960, 32, {{true, 319, 239, {motion(1276, 956), down(1276, 956)}}}},
        {"160x120 centred: a touch on the border is ignored until lifted",
         160, 120, 8,
         {{true, 10, 10, {}},
          {true, 90, 70, {}},
          {false, 90, 70, {}},
          {true, 90, 70, {motion(10, 10), down(10, 10)}},
          {true, 0, 0, {motion(0, 0)}},
          {true, 319, 239, {motion(159, 119)}},
          {false, 319, 239, {up(159, 119)}}}},
        {"320x200 centred: its top left corner, where SDL's pointer starts",
         320, 200, 16,
         {{true, 0, 20, {down(0, 0)}}, {true, 0, 219, {motion(0, 199)}}, {false, 0, 219, {up(0, 199)}}}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(setMode(c.w, c.h, c.bpp));
        initAndUnlock();
        for (size_t i = 0; i < c.steps.size(); i++) {
            const TouchStep& step = c.steps[i];
            fw.touch.pressed = step.pressed;
            fw.touch.x = static_cast<uint16_t>(step.x);
            fw.touch.y = static_cast<uint16_t>(step.y);
            sdl.mouse.clear();
            pumpAfter(1, 0);
            ASSERT_EQ(sdl.mouse.size(), step.reports.size()) << "step " << i;
            for (size_t r = 0; r < step.reports.size(); r++) {
                const MouseReport& got = sdl.mouse[r];
                const MouseReport& want = step.reports[r];
                EXPECT_EQ(got.button, want.button) << "step " << i << " report " << r;
                EXPECT_EQ(got.state, want.state) << "step " << i << " report " << r;
                EXPECT_EQ(got.x, want.x) << "step " << i << " report " << r;
                EXPECT_EQ(got.y, want.y) << "step " << i << " report " << r;
            }
        }
        TearDown();
        device = &plain;
    }
}

// Before a mode is set SDL has no screen for a pointer: a touch is no press.
TEST_F(SlcdTouchTest, NoPointerWithoutAMode) {
    initAndUnlock();
    fw.touch.pressed = true;
    fw.touch.x = 10;
    fw.touch.y = 10;
    pumpAfter(1, 0);
    EXPECT_TRUE(sdl.mouse.empty());
    EXPECT_EQ(fw.touchReads, 2) << "read at every pump";
}

// SDL_WarpMouse moves SDL's pointer: a finger held still leaves it there,
// and its release comes there; a finger that moves brings the pointer back.
TEST_F(SlcdTouchTest, AWarpedPointerStaysUntilTheFingerMoves) {
    ASSERT_NO_FATAL_FAILURE(setMode(320, 240, 32));
    initAndUnlock();
    fw.touch = {true, 40, 30};
    pumpAfter(1, 0);
    sdl.mouseX = 160; // SDL_WarpMouse(160, 120)
    sdl.mouseY = 120;
    sdl.mouse.clear();
    pumpAfter(1, 0);
    EXPECT_TRUE(sdl.mouse.empty());
    fw.touch = {true, 41, 30};
    pumpAfter(1, 0);
    fw.touch.pressed = false;
    pumpAfter(1, 0);
    ASSERT_EQ(sdl.mouse.size(), 2u);
    EXPECT_EQ(sdl.mouse[0].x, 41);
    EXPECT_TRUE(sdl.mouse[1].button);
    EXPECT_EQ(sdl.mouse[1].x, 41);
}

} // namespace
