/*
 * Loads images into the screen's pixel format, and draws surfaces, text and filled rectangles with
 * SDL 1.2 onto `screen` or onto a given surface.
 */
#include "graphics.h"

#include <SDL_image.h>

SDL_Surface* screen = nullptr;

SDL_Surface* loadImage(const char* filename) {
    SDL_Surface* loaded = IMG_Load(filename);
    if (loaded == nullptr) {
        return nullptr;
    }
    // Converting once here spares each later blit a format conversion; the loaded original is
    // freed either way, so a failed conversion returns null.
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

// SDL takes the size from the source and clips to dest.
void drawSurface(int32_t x, int32_t y, SDL_Surface* source, SDL_Surface* dest) {
    SDL_Rect rect = {};
    // SDL 1.2 rectangles hold 16-bit coordinates.
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    SDL_UpperBlit(source, nullptr, dest, &rect);
}

SDL_Surface* renderText(SDL_Surface* surface, TTF_Font* font, const char* text, SDL_Color color) {
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
    }
    return TTF_RenderText_Solid(font, text, color);
}

void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    rect.w = static_cast<Uint16>(w);
    rect.h = static_cast<Uint16>(h);
    SDL_FillRect(screen, &rect, color);
}
