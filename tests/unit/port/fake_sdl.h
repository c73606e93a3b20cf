// Stand-ins for the SDL internals the drivers call: errors, SDL's own
// environment list, and the keyboard and quit event entries.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SDL_error.h"
#include "SDL_events.h"
#include "SDL_keyboard.h"
#include "SDL_video.h"

// A pixel format that SDL_ReallocFormat hands a surface, with its palette.
struct FakeFormat {
    SDL_PixelFormat format{};
    SDL_Palette palette{};
    std::vector<SDL_Color> colors;
};

struct KeyReport {
    Uint8 state;
    SDL_keysym keysym;
};

// A mouse motion (button false) or a button press or release, where SDL's
// pointer was then.
struct MouseReport {
    bool button;
    Uint8 state; // SDL_PRESSED or SDL_RELEASED for a button
    Sint16 x, y;
};

struct FakeSdl {
    std::string error;
    int errorCode = -1;
    std::map<std::string, std::string> env;
    std::vector<KeyReport> keys;
    int quits = 0;
    std::vector<MouseReport> mouse;
    Sint16 mouseX = 0, mouseY = 0; // SDL's pointer
    std::vector<std::unique_ptr<FakeFormat>> formats;
    bool failReallocFormat = false;
};

extern FakeSdl sdl;
extern "C" int SDL_TranslateUNICODE;

void resetFakeSdl();
