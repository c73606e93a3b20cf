/*
 * Turns SDL key presses into the console's input state. Each binding links a keycode to a bit of
 * the key-status word or to the quit request. handle records whether each binding's key is down,
 * and state ORs together the bits of all held bindings. Because each binding keeps its own held
 * flag, releasing one of two keys for the same button leaves the button held while the other key
 * is down.
 */
#include "vandro/frontend/key_map.h"

#include <algorithm>

namespace vandro::frontend {

namespace {

// Bit value outside 0 to 31, standing for the system's quit request rather than a key-status bit.
constexpr int kQuitRequest = -1;

} // namespace

KeyMap::KeyMap()
    // The first key of each button is the one the desktop build of the game
    // reads, so players of both feel at home; the letters are for laptops.
    : bindings_{
          {SDLK_UP, 20},        {SDLK_DOWN, 27},     {SDLK_LEFT, 28},      {SDLK_RIGHT, 18},
          {SDLK_LCTRL, 31},     {SDLK_z, 31},        {SDLK_LALT, 12},      {SDLK_x, 12},
          {SDLK_SPACE, 16},     {SDLK_s, 16},        {SDLK_LSHIFT, 29},    {SDLK_a, 29},
          {SDLK_TAB, 17},       {SDLK_q, 17},        {SDLK_BACKSPACE, 30}, {SDLK_w, 30},
          {SDLK_RETURN, 7},     {SDLK_KP_ENTER, 7},  {SDLK_ESCAPE, 14},    {SDLK_RSHIFT, 14},
          {SDLK_F12, kQuitRequest},
      },
      held_(bindings_.size(), false) {}

// Updates every binding with this key and reports whether the key is bound at all, so unbound keys
// can go elsewhere.
bool KeyMap::handle(SDL_Keycode key, bool down) {
    bool known = false;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].key == key) {
            held_[i] = down;
            known = true;
        }
    }
    return known;
}

void KeyMap::releaseAll() {
    // Clears every held flag, so that state() reports nothing held.
    std::fill(held_.begin(), held_.end(), false);
}

InputState KeyMap::state() const {
    InputState state;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (!held_[i])
            continue;
        if (bindings_[i].bit == kQuitRequest)
            state.quit = true;
        else
            state.status |= 1u << bindings_[i].bit;
    }
    return state;
}

// Describes the bindings above; it must be kept in step with them by hand.
const char* KeyMap::help() {
    return "Keys in the window, for the console's pad:\n"
           "  arrow keys                 UP DOWN LEFT RIGHT\n"
           "  Left Ctrl or Z             A\n"
           "  Left Alt or X              B\n"
           "  Space or S                 X\n"
           "  Left Shift or A            Y\n"
           "  Tab or Q                   L\n"
           "  Backspace or W             R\n"
           "  Return or keypad Enter     START\n"
           "  Escape or Right Shift      SELECT\n"
           "  F12                        sends the system's quit request, once a press\n"
           "  closing the window         sends the system's quit request, once\n"
           "  (the module decides what to do with it; a game may ignore it, and the\n"
           "  window's title then says the request was sent)\n"
           "The left mouse button is the finger on the touch panel: press, drag and\n"
           "let go on the panel's picture, at any scale or full screen.\n"
           "Ctrl+Q, or closing the window a second time, stops the simulator.\n"
           "Keys for the simulator itself:\n"
           "  F5 or Pause                pause and resume\n"
           "  F6                         run to the next frame, then pause\n"
           "  F7 (held)                  fast-forward: as fast as the host can\n"
           "  F9                         screenshot to vandro-sim-TIME.png in the\n"
           "                             current folder\n"
           "  F11                        full screen on and off\n"
           "The title shows the speed when the module runs slower than real time.\n";
}

} // namespace vandro::frontend
