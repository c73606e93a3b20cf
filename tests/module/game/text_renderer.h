// The game's texts as the module draws them: rendered here with the same
// SDL_ttf and FreeType releases from the same font, solid (unsmoothed), so a
// screenshot must match them pixel for pixel.
#pragma once

#include "frame.h"

#include <filesystem>
#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace game_e2e {

class TextRenderer {
  public:
    static constexpr int kBig = 28;   // title and score
    static constexpr int kSmall = 14; // subtitle, start line, pause

    explicit TextRenderer(const std::filesystem::path& font); // throws on failure

    TextMask render(int points, const std::string& text) const;

  private:
    struct Library {
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };
    struct FontCloser {
        void operator()(TTF_Font* font) const;
    };
    using Font = std::unique_ptr<TTF_Font, FontCloser>;

    Library library_; // first in, last out: the fonts close before TTF_Quit
    Font big_;
    Font small_;
};

} // namespace game_e2e
