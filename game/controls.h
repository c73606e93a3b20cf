// The thirteen logical controls the game reads instead of keys.
#ifndef TROMBLE_CONTROLS_H
#define TROMBLE_CONTROLS_H

enum Control {
    CONTROL_A = 0,
    CONTROL_B = 1,
    CONTROL_X = 2,
    CONTROL_Y = 3,
    CONTROL_LEFT = 4,
    CONTROL_RIGHT = 5,
    CONTROL_UP = 6,
    CONTROL_DOWN = 7,
    CONTROL_L = 8,
    CONTROL_R = 9,
    CONTROL_START = 10,
    CONTROL_SELECT = 11,
    CONTROL_POWER = 12,
};

const int CONTROL_COUNT = 13;

struct ControlState {
    bool changed;
    bool pressed;
};

// Indexed by Control. The main loop clears it directly: everything at start,
// the changed flags at the start of every update step.
extern ControlState controlState[CONTROL_COUNT];

void controlSetPressed(Control control, bool pressed);
bool controlPressed(Control control);
bool controlJustPressed(Control control);

#endif
