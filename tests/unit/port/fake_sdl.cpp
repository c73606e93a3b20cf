#include "fake_sdl.h"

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
    return it == sdl.env.end() ? nullptr : &it->second[0];
}

extern "C" int SDL_PrivateKeyboard(Uint8 state, SDL_keysym* key) {
    sdl.keys.push_back({state, *key});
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
    auto& fake = sdl.formats.emplace_back(std::make_unique<FakeFormat>());
    SDL_PixelFormat& f = fake->format;
    f.BitsPerPixel = static_cast<Uint8>(bpp);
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
