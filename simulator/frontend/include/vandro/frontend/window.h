#pragma once

#include "vandro/frontend/buttons.h"
#include "vandro/frontend/key_map.h"
#include "vandro/frontend/mouse_finger.h"

#include <SDL_keycode.h>

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace vandro::frontend {

struct WindowOptions {
    std::string title = "vandro-sim";
    int scale = 3; // whole multiples of the 320x240 panel, at most what fits the screen
};

// What the user asks of the simulator itself rather than of the pad, since
// the last Window::takeRequests().
struct WindowRequests {
    bool pauseToggled = false; // F5 or Pause
    bool stepFrame = false;    // F6: run to the next frame shown, then pause
    bool screenshot = false;   // F9
};

// The simulator's window: shows the panel scaled up and reads the keyboard
// as the console's pad (see KeyMap::help), and the left mouse button as the
// finger on the touch panel (see MouseFinger). Closing the window, like F12,
// sends the system's quit request to the module, which hears of it once;
// closing it again, or Ctrl+Q, asks the simulator itself to stop. F5, F6,
// F7 and F9 are requests to the simulator (see WindowRequests); F11 switches
// full screen on and off.
class Window {
  public:
    static constexpr int kPanelWidth = 320;
    static constexpr int kPanelHeight = 240;

    explicit Window(const WindowOptions& options = {}); // throws Error (no display...)
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows a 320x240 frame of 0x00RRGGBB words, rows 1280 bytes apart.
    void present(const uint32_t* pixels);

    // Handles pending window events; returns the pad as it is now.
    InputState poll();
    // Sleeps until an event arrives or the time is up (while paused).
    void waitForEvents(int milliseconds);

    bool stopRequested() const { return stopRequested_; }
    WindowRequests takeRequests();
    bool fastForwardHeld() const { return fastForward_; } // F7
    // Left Ctrl is also the pad's A: a Ctrl+Q chord presses A on its way.
    bool leftCtrlHeld() const { return leftCtrl_; }

    // Shown after the title, e.g. "paused"; empty for none.
    void setStatus(const std::string& status);
    // The scale the window opened at, after fitting it to the screen.
    int scale() const { return scale_; }

    // Shows why the run ended in a dialog over the window, and returns when
    // the user has read it: a crash is explained, not just a closed window.
    void showReport(const std::string& title, const std::string& text);

    static const char* keyMapHelp() { return KeyMap::help(); }

  private:
    struct Sdl;
    void handleClose();
    // True when the key was one of the simulator's own.
    bool handleHotkey(SDL_Keycode key, bool down);

    std::unique_ptr<Sdl> sdl_;
    KeyMap keys_;
    MouseFinger finger_;
    std::string title_;
    std::string status_;
    int scale_ = 1;
    bool quitLatched_ = false;
    bool stopRequested_ = false;
    WindowRequests requests_;
    bool fastForward_ = false;
    bool leftCtrl_ = false;
};

} // namespace vandro::frontend
