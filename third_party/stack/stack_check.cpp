// Runs SDL and its companions through the paths the game relies on, on the
// console: the result names the first step that failed (0: none did). The
// font and the music lie beside the module.
#include <string.h>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"

namespace {

// A 2x2 PNG, 8-bit RGB: red, green / blue, white.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02,
    0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xc0,
    0x00, 0xc2, 0x0c, 0xff, 0x81, 0x00, 0x00, 0x1f, 0xee, 0x05, 0xfb, 0xf1,
    0xab, 0xba, 0x77, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
    0x42, 0x60, 0x82,
};
const int kPngIdatCrc = 59;

enum Failure {
    OK = 0,
    SDL_INIT = 1,
    IMG_INIT_PNG_FAILED = 2,
    IMG_TIF_NOT_REFUSED = 3,
    PNG_NOT_LOADED = 4,
    PNG_WRONG_PIXELS = 5,
    BAD_PNG_ACCEPTED = 6,
    TTF_INIT = 7,
    FONT_NOT_OPENED = 8,
    TEXT_NOT_RENDERED = 9,
    MIX_INIT = 10,
    MUSIC_NOT_LOADED = 11,
};

bool pixelIs(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch +
                     x * s->format->BytesPerPixel;
    Uint32 value = 0;
    memcpy(&value, p, s->format->BytesPerPixel);
    Uint8 pr, pg, pb;
    SDL_GetRGB(value, s->format, &pr, &pg, &pb);
    return pr == r && pg == g && pb == b;
}

Failure checkImages() {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return IMG_INIT_PNG_FAILED;
    // The console has no TIFF decoder, and IMG_Init says so.
    if ((IMG_Init(IMG_INIT_TIF) & IMG_INIT_TIF) != 0 ||
        strcmp(IMG_GetError(), "TIFF images are not supported") != 0) {
        return IMG_TIF_NOT_REFUSED;
    }

    SDL_Surface* image = IMG_Load_RW(SDL_RWFromConstMem(kPng, sizeof kPng), 1);
    if (image == nullptr) return PNG_NOT_LOADED;
    bool right = image->w == 2 && image->h == 2 && SDL_LockSurface(image) == 0 &&
                 pixelIs(image, 0, 0, 255, 0, 0) && pixelIs(image, 1, 0, 0, 255, 0) &&
                 pixelIs(image, 0, 1, 0, 0, 255) && pixelIs(image, 1, 1, 255, 255, 255);
    SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    if (!right) return PNG_WRONG_PIXELS;

    // A damaged chunk makes the decoder jump back out of libpng into SDL_image.
    unsigned char bad[sizeof kPng];
    memcpy(bad, kPng, sizeof kPng);
    bad[kPngIdatCrc] ^= 0xff;
    SDL_Surface* refused = IMG_Load_RW(SDL_RWFromConstMem(bad, sizeof bad), 1);
    if (refused != nullptr) {
        SDL_FreeSurface(refused);
        return BAD_PNG_ACCEPTED;
    }
    // SDL_image's words for an error that libpng reported by jumping back.
    if (strcmp(IMG_GetError(), "Error reading the PNG file.") != 0) return BAD_PNG_ACCEPTED;
    return OK;
}

Failure checkText() {
    if (TTF_Init() < 0) return TTF_INIT;
    TTF_Font* font = TTF_OpenFont("Share-TechMono.ttf", 14);
    if (font == nullptr) return FONT_NOT_OPENED;
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* text = TTF_RenderText_Solid(font, "Tromble", white);
    bool drawn = false;
    if (text != nullptr && text->w > 0 && text->h > 0) {
        const Uint8* p = static_cast<const Uint8*>(text->pixels);
        for (int i = 0; i < text->pitch * text->h && !drawn; ++i) drawn = p[i] != 0;
    }
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    return drawn ? OK : TEXT_NOT_RENDERED;
}

Failure checkSound() {
    const int wanted = MIX_INIT_MOD | MIX_INIT_OGG;
    if ((Mix_Init(wanted) & wanted) != wanted) return MIX_INIT;
    // Opening the music parses its Ogg headers with Tremor.
    Mix_Music* music = Mix_LoadMUS("music.ogg");
    if (music == nullptr) return MUSIC_NOT_LOADED;
    Mix_FreeMusic(music);
    return OK;
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(0) < 0) return SDL_INIT;
    Failure result = checkImages();
    if (result == OK) result = checkText();
    if (result == OK) result = checkSound();
    Mix_Quit();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return result;
}
