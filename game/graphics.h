// The screen surface and the four drawing helpers everything is drawn with.
#ifndef TROMBLE_GRAPHICS_H
#define TROMBLE_GRAPHICS_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <stdint.h>

// The video surface; every colour of the game is mapped to its format.
extern SDL_Surface* screen;

// Returns a copy in the screen's format, or null; the caller owns it.
SDL_Surface* loadImage(const char* filename);
void drawSurface(int32_t x, int32_t y, SDL_Surface* source, SDL_Surface* dest);
// Releases `surface` first, so a failed render leaves the caller with null,
// never with the stale text. Store the result back where `surface` came from.
SDL_Surface* renderText(SDL_Surface* surface, TTF_Font* font, const char* text, SDL_Color color);
void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);

#endif
