#include "controls.h"

ControlState controlState[CONTROL_COUNT];

// Only the last event of a step counts: a press and release within one step
// leave changed set but pressed clear, so the press is not seen.
void controlSetPressed(Control control, bool pressed) {
    ControlState& s = controlState[control];
    s.changed = (s.pressed != pressed);
    s.pressed = pressed;
}

bool controlPressed(Control control) {
    return controlState[control].pressed;
}

bool controlJustPressed(Control control) {
    return controlState[control].pressed && controlState[control].changed;
}
