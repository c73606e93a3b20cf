/*
 * Records what the drivers tell SDL in the global sdl, so tests can inspect errors, key and mouse
 * reports, quits and handed-out pixel formats. resetFakeSdl replaces the whole record between
 * tests. Motions keep a pointer position that later button reports take as their place.
 */
#include "fake_sdl.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

FakeSdl sdl;
extern "C" {
int SDL_TranslateUNICODE = 0;
}

void resetFakeSdl() {
    sdl = FakeSdl();
    SDL_TranslateUNICODE = 0;
}

extern "C" void SDL_SetError(const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    sdl.error = text;
}

extern "C" void SDL_Error(SDL_errorcode code) {
    sdl.errorCode = code;
}

extern "C" char* SDL_getenv(const char* name) {
    auto it = sdl.env.find(name);
    // The pointer is into the map's own string, so it stays valid only until that entry changes or
    // env is cleared.
    return it == sdl.env.end() ? nullptr : &it->second[0];
}

extern "C" int SDL_PrivateKeyboard(Uint8 state, SDL_keysym* key) {
    sdl.keys.push_back({state, *key});
    return 1;
}

// As SDL does: a motion moves the pointer (one that moves nothing is
// dropped); a button given no place comes at the pointer.
extern "C" int SDL_PrivateMouseMotion(Uint8, int relative, Sint16 x, Sint16 y) {
    // A relative motion is added to the pointer, wrapping in Sint16; from (10, 5), a relative (0,
    // 0) equals the pointer and is dropped, returning 0.
    if (relative) {
        x = static_cast<Sint16>(sdl.mouseX + x);
        y = static_cast<Sint16>(sdl.mouseY + y);
    }
    if (x == sdl.mouseX && y == sdl.mouseY) {
        return 0;
    }
    sdl.mouseX = x;
    sdl.mouseY = y;
    sdl.mouse.push_back({false, 0, x, y});
    return 1;
}

extern "C" int SDL_PrivateMouseButton(Uint8 state, Uint8 button, Sint16 x, Sint16 y) {
    // Only the left button at (0, 0) is expected; anything else fails the test but is still
    // recorded.
    if (button != SDL_BUTTON_LEFT || x != 0 || y != 0) {
        ADD_FAILURE() << "button " << int(button) << " at " << x << "," << y;
    }
    sdl.mouse.push_back({true, state, sdl.mouseX, sdl.mouseY});
    return 1;
}

extern "C" int SDL_PrivateQuit(void) {
    sdl.quits++;
    return 1;
}

extern "C" SDL_PixelFormat* SDL_ReallocFormat(SDL_Surface* surface, int bpp, Uint32 Rmask,
                                              Uint32 Gmask, Uint32 Bmask, Uint32 Amask) {
    if (sdl.failReallocFormat) {
        SDL_Error(SDL_ENOMEM);
        return nullptr;
    }
    // The unique_ptr keeps each format's address fixed while the vector grows.
    auto& fake = sdl.formats.emplace_back(std::make_unique<FakeFormat>());
    SDL_PixelFormat& f = fake->format;
    f.BitsPerPixel = static_cast<Uint8>(bpp);
    // Rounds up: 15 bits gives 2 bytes, 24 gives 3.
    f.BytesPerPixel = static_cast<Uint8>((bpp + 7) / 8);
    f.Rmask = Rmask;
    f.Gmask = Gmask;
    f.Bmask = Bmask;
    f.Amask = Amask;
    if (bpp == 8) {
        fake->colors.resize(256);
        fake->palette.ncolors = 256;
        fake->palette.colors = fake->colors.data();
        f.palette = &fake->palette;
    }
    surface->format = &f;
    return &f;
}
