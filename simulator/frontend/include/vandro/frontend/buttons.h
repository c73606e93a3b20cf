#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vandro::frontend {

// One of the twelve console buttons the firmware reports in the key-status
// word: bit `bit` is set while the button is held.
struct Button {
    std::string_view name; // as users type it: "A", "START", "UP"...
    unsigned bit;
};

// The twelve buttons in ascending bit order.
const std::array<Button, 12>& allButtons();

// Case-insensitive: "start", "Start" and "START" all give bit 7.
std::optional<unsigned> buttonBit(std::string_view name);

// Empty when no button sits on that bit.
std::string_view buttonName(unsigned bit);

// A button name as above, or "BITn" (n from 0 to 31, any case) for any bit of
// the key-status word, wired to a button or not.
std::optional<unsigned> keyBit(std::string_view name);

// The held keys in ascending bit order, separated by single spaces: button
// names, and BITn for bits no button sits on ("BIT0 START A").
std::string describeButtons(uint32_t status);

// The finger on the touch panel: where, in panel pixels, while it is down.
struct TouchPoint {
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    bool pressed = false;
    uint16_t x = 0;
    uint16_t y = 0;

    bool operator==(const TouchPoint& o) const {
        return pressed == o.pressed && (!pressed || (x == o.x && y == o.y));
    }
    bool operator!=(const TouchPoint& o) const { return !(*this == o); }
};

// What the guest sees of the keys at one moment: the key-status word,
// whether the system's quit request is held (sys_judge_event answers
// negative once for each time it is made) and the finger on the panel.
struct InputState {
    // The keys alone, the finger lifted, as most of the pad's states are.
    InputState(uint32_t keyStatus = 0, bool quitHeld = false, TouchPoint finger = {})
        : status(keyStatus), quit(quitHeld), touch(finger) {}

    uint32_t status = 0;
    bool quit = false;
    TouchPoint touch;

    bool operator==(const InputState& o) const {
        return status == o.status && quit == o.quit && touch == o.touch;
    }
    bool operator!=(const InputState& o) const { return !(*this == o); }
};

} // namespace vandro::frontend
