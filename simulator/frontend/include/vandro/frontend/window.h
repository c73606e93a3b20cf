#pragma once

#include "vandro/frontend/buttons.h"
#include "vandro/frontend/key_map.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace vandro::frontend {

struct WindowOptions {
    std::string title = "vandro-sim";
    int scale = 3; // whole multiples of the 320x240 panel
};

// The simulator's window: shows the panel scaled up and reads the keyboard
// as the console's pad (see KeyMap::help). Closing the window, like F12,
// sends the system's quit request to the module, which hears of it once;
// closing it again, or Ctrl+Q, asks the simulator itself to stop.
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

    bool stopRequested() const { return stopRequested_; }

    // Shows why the run ended in a dialog over the window, and returns when
    // the user has read it: a crash is explained, not just a closed window.
    void showReport(const std::string& title, const std::string& text);

    static const char* keyMapHelp() { return KeyMap::help(); }

  private:
    struct Sdl;
    void handleClose();

    std::unique_ptr<Sdl> sdl_;
    KeyMap keys_;
    bool quitLatched_ = false;
    bool stopRequested_ = false;
};

} // namespace vandro::frontend
