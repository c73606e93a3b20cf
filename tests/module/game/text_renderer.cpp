/*
 * Turns the game's texts into one-bit masks with SDL_ttf. The Library member, declared first,
 * initialises the library before both fonts open at kBig and kSmall points, and quits it only
 * after they close. render picks a font, renders it solid and keeps one bit per pixel.
 */
#include "text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>

namespace game_e2e {

TextRenderer::Library::Library() {
    if (TTF_Init() < 0)
        throw std::runtime_error("TTF_Init failed");
}

TextRenderer::Library::~Library() {
    TTF_Quit();
}

void TextRenderer::FontCloser::operator()(TTF_Font* font) const {
    TTF_CloseFont(font);
}

TextRenderer::TextRenderer(const std::filesystem::path& font)
    : big_(TTF_OpenFont(font.c_str(), kBig)), small_(TTF_OpenFont(font.c_str(), kSmall)) {
    if (!big_ || !small_)
        throw std::runtime_error("cannot open " + font.string());
}

TextMask TextRenderer::render(int points, const std::string& text) const {
    // Any size other than kBig, not only kSmall, renders with the small font.
    TTF_Font* font = points == kBig ? big_.get() : small_.get();
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* surface = TTF_RenderText_Solid(font, text.c_str(), white);
    if (surface == nullptr)
        throw std::runtime_error("cannot render '" + text + "'");
    // A solid text is 8-bit: index 0 is the see-through background.
    TextMask mask{surface->w, surface->h, {}};
    for (int y = 0; y < surface->h; ++y) {
        // Rows are stepped by pitch, which can exceed the width, so the bits are packed row-major,
        // w by h, with no padding.
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
            mask.bits.push_back(row[x] != 0);
    }
    SDL_FreeSurface(surface);
    return mask;
}

} // namespace game_e2e
