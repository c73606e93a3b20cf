/*
 * Replays key presses and releases of the start control, step by step, against the controls
 * module's shared controlState array. The array is reset before each case and every changed flag
 * is cleared at each step's start, as the main loop does. The final pressed, changed and
 * just-pressed values of the start control are then checked, and every other control must be
 * untouched.
 */
#include "controls.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Key events applied to one control, grouped by update step. The main loop
// clears every changed flag when a step begins; the steps here do the same.
struct ControlCase {
    // The fields after steps are the expected final state. An empty step only clears the changed
    // flags.
    const char* name;
    std::vector<std::vector<bool>> steps;
    bool pressed;
    bool changed;
    bool justPressed;
};

TROMBLE_PRINT_CASE(ControlCase)

const ControlCase controlCases[] = {
    {"PressIsSeen", {{true}}, true, true, true},
    {"ReleaseOfHeldControl", {{true}, {false}}, false, true, false},
    {"PressAndReleaseInOneStepIsNotSeen", {{true, false}}, false, true, false},
    {"ReleaseAndPressOfHeldControlIsSeenAgain", {{true}, {false, true}}, true, true, true},
    {"SecondPressWithoutReleaseIsNotNew", {{true, true}}, true, false, false},
    {"ReleaseOfControlNotHeld", {{false}}, false, false, false},
    {"HeldControlIsJustPressedOnlyInItsFirstStep", {{true}, {}, {}}, true, false, false},
};

class ControlSequence : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlSequence, EndsInExpectedState) {
    // controlState is shared by all cases, so each case starts from all released and unchanged.
    for (ControlState& s : controlState) {
        s = ControlState{false, false};
    }
    for (const std::vector<bool>& step : GetParam().steps) {
        for (ControlState& s : controlState) {
            // Because changed is cleared at each step, a press and release in one step end as
            // changed but neither pressed nor just pressed.
            s.changed = false;
        }
        for (bool pressed : step) {
            controlSetPressed(CONTROL_START, pressed);
        }
    }
    EXPECT_EQ(controlPressed(CONTROL_START), GetParam().pressed);
    EXPECT_EQ(controlState[CONTROL_START].changed, GetParam().changed);
    EXPECT_EQ(controlJustPressed(CONTROL_START), GetParam().justPressed);
    for (int c = 0; c < CONTROL_COUNT; c++) {
        if (c != CONTROL_START) {
            EXPECT_FALSE(controlState[c].pressed || controlState[c].changed) << "control " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlSequence, testing::ValuesIn(controlCases), CaseName());

} // namespace
