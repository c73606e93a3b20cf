/*
 * Tests KeyMap, which turns SDL key presses and releases into an InputState. Each button here has
 * two keys, and it stays down while either is held. F12 holds the quit flag, handle() returns
 * false for keys it does not map and leaves the state alone, and releaseAll() clears buttons and
 * quit alike.
 */
#include "vandro/frontend/key_map.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

using namespace vandro::frontend;

namespace {

constexpr uint32_t bit(unsigned n) {
    return 1u << n;
}

} // namespace

TEST(KeyMap, EveryButtonHasItsKeys) {
    // The bits are written as numbers here. They agree with key_bits.h: 20 is UP, 28 is LEFT, 31
    // is A, 12 is B and 7 is START.
    const struct {
        SDL_Keycode key;
        uint32_t status;
    } cases[] = {
        {SDLK_UP, bit(20)},     {SDLK_DOWN, bit(27)},   {SDLK_LEFT, bit(28)},
        {SDLK_RIGHT, bit(18)},  {SDLK_LCTRL, bit(31)},  {SDLK_z, bit(31)},
        {SDLK_LALT, bit(12)},   {SDLK_x, bit(12)},      {SDLK_SPACE, bit(16)},
        {SDLK_s, bit(16)},      {SDLK_LSHIFT, bit(29)}, {SDLK_a, bit(29)},
        {SDLK_TAB, bit(17)},    {SDLK_q, bit(17)},      {SDLK_BACKSPACE, bit(30)},
        {SDLK_w, bit(30)},      {SDLK_RETURN, bit(7)},  {SDLK_KP_ENTER, bit(7)},
        {SDLK_ESCAPE, bit(14)}, {SDLK_RSHIFT, bit(14)},
    };
    for (const auto& c : cases) {
        // A fresh KeyMap for each key, so one case's held keys cannot show in the next.
        KeyMap keys;
        EXPECT_TRUE(keys.handle(c.key, true)) << SDL_GetKeyName(c.key);
        EXPECT_EQ(keys.state(), (InputState{c.status, false})) << SDL_GetKeyName(c.key);
        keys.handle(c.key, false);
        EXPECT_EQ(keys.state(), InputState{}) << SDL_GetKeyName(c.key);
    }
}

TEST(KeyMap, ButtonStaysHeldWhileAnyOfItsKeysIs) {
    KeyMap keys;
    keys.handle(SDLK_z, true);
    keys.handle(SDLK_LCTRL, true);
    keys.handle(SDLK_UP, true);
    keys.handle(SDLK_z, false);
    // Z is released, but Left Ctrl still holds bit 31.
    EXPECT_EQ(keys.state().status, bit(31) | bit(20));
    keys.handle(SDLK_LCTRL, false);
    EXPECT_EQ(keys.state().status, bit(20));
    keys.handle(SDLK_z, true);
    // The repeated press is not counted a second time, so the single release that follows frees
    // bit 31.
    keys.handle(SDLK_z, true); // key repeat
    keys.handle(SDLK_z, false);
    EXPECT_EQ(keys.state().status, bit(20));
}

TEST(KeyMap, F12HoldsTheQuitRequest) {
    KeyMap keys;
    keys.handle(SDLK_F12, true);
    EXPECT_EQ(keys.state(), (InputState{0, true}));
    keys.handle(SDLK_F12, false);
    EXPECT_FALSE(keys.state().quit);
}

TEST(KeyMap, OtherKeysAreIgnoredAndReleaseAllClears) {
    KeyMap keys;
    EXPECT_FALSE(keys.handle(SDLK_p, true));
    EXPECT_FALSE(keys.handle(SDLK_F1, true));
    EXPECT_EQ(keys.state(), InputState{});
    keys.handle(SDLK_LEFT, true);
    keys.handle(SDLK_F12, true);
    // releaseAll() drops the held LEFT and the quit request together.
    keys.releaseAll();
    EXPECT_EQ(keys.state(), InputState{});
}
