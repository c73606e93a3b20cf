// Stand-ins for the SDL internals the drivers call: errors, SDL's own
// environment list, and the keyboard and quit event entries.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SDL_error.h"
#include "SDL_events.h"
#include "SDL_keyboard.h"

struct KeyReport {
    Uint8 state;
    SDL_keysym keysym;
};

struct FakeSdl {
    std::string error;
    int errorCode = -1;
    std::map<std::string, std::string> env;
    std::vector<KeyReport> keys;
    int quits = 0;
};

extern FakeSdl sdl;
extern "C" int SDL_TranslateUNICODE;

void resetFakeSdl();
