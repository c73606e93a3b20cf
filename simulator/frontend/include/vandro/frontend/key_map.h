#pragma once

#include "vandro/frontend/buttons.h"

#include <SDL_keycode.h>

#include <cstddef>
#include <vector>

namespace vandro::frontend {

// The keyboard as the console's pad. Several keys may stand for one button;
// the button is held while any of them is. F12 holds the system's quit
// request the same way; the module hears of it once per press.
class KeyMap {
  public:
    KeyMap();

    // Returns false for keys that mean nothing to the pad.
    bool handle(SDL_Keycode key, bool down);
    void releaseAll(); // when the window loses the keyboard

    InputState state() const;

    // The map as text, for --help.
    static const char* help();

  private:
    struct Binding {
        SDL_Keycode key;
        int bit; // -1 for the quit request
    };
    std::vector<Binding> bindings_;
    std::vector<bool> held_;
};

} // namespace vandro::frontend
