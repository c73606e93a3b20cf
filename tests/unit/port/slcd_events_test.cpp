#include <gtest/gtest.h>

#include <cstring>

#include "SDL_slcd_events_c.h"
#include "control.h"
#include "fake_firmware.h"
#include "fake_sdl.h"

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
    }
    void TearDown() override {
        control_term();
        resetFakeFirmware();
    }

    void initWithKeys(uint32_t keys) {
        fw.keys = keys;
        SLCD_InitOSKeymap(nullptr);
    }
    // One pump `ticks` kernel ticks after the previous one, with `keys` held.
    void pumpAfter(uint32_t ticks, uint32_t keys) {
        fw.ticks += ticks;
        fw.keys = keys;
        SLCD_PumpEvents(nullptr);
    }
    // Initialises and lets the 25-tick start-up lock run out with no key held.
    void initAndUnlock() {
        initWithKeys(0);
        pumpAfter(25, 0);
        ASSERT_EQ(_control_lock, 0u);
        sdl.keys.clear();
    }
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

} // namespace
