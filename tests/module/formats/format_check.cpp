// A module linked as the game is, with SDL_image's PNG loader alone and
// libmikmod's MOD loader alone: what it still loads, and what it refuses.
// Each check reports "formats: <name> ok" or "formats: <name> FAIL ...".
#include <stdio.h>
#include <string.h>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_mixer.h"

extern "C" int serial_putc(int c);

namespace {

void check(const char* name, bool ok, const char* detail = "") {
    char line[200];
    snprintf(line, sizeof line, "formats: %s %s%s", name, ok ? "ok" : "FAIL ", ok ? "" : detail);
    for (const char* c = line; *c != '\0'; ++c)
        serial_putc(*c);
    serial_putc('\n');
}

bool writeFile(const char* name, const void* bytes, size_t size) {
    FILE* out = fopen(name, "wb");
    const bool wrote = out != nullptr && fwrite(bytes, 1, size, out) == size;
    return out != nullptr && fclose(out) == 0 && wrote;
}

// The smallest 4-channel MOD: a title, 31 empty samples, one order, the
// "M.K." signature and one silent pattern of 64 rows.
bool writeMod(const char* name) {
    static unsigned char mod[1084 + 64 * 4 * 4];
    memcpy(mod, "format check", 12);
    mod[950] = 1;   // song length
    mod[951] = 127; // restart position
    memcpy(mod + 1080, "M.K.", 4);
    return writeFile(name, mod, sizeof mod);
}

void checkMusic() {
    const int wanted = MIX_INIT_MOD | MIX_INIT_OGG;
    check("Mix_Init", Mix_Init(wanted) == wanted, Mix_GetError());
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) < 0)
        return check("Mix_OpenAudio", false, Mix_GetError());
    Mix_Music* music = writeMod("tiny.mod") ? Mix_LoadMUS("tiny.mod") : nullptr;
    check("MOD", music != nullptr && Mix_GetMusicType(music) == MUS_MOD, Mix_GetError());
    if (music != nullptr)
        Mix_FreeMusic(music);
    remove("tiny.mod");
    music = Mix_LoadMUS("music.ogg");
    check("Ogg", music != nullptr && Mix_GetMusicType(music) == MUS_OGG, Mix_GetError());
    if (music != nullptr)
        Mix_FreeMusic(music);
    Mix_CloseAudio();
}

void checkImages() {
    check("IMG_Init", (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0, IMG_GetError());
    SDL_Surface* png = IMG_Load("splash.png");
    check("PNG", png != nullptr && png->w == 320 && png->h == 240, IMG_GetError());
    if (png != nullptr)
        SDL_FreeSurface(png);

    static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                                        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';'};
    if (!writeFile("tiny.gif", gif, sizeof gif))
        return check("GIF refused", false, "tiny.gif not written");
    SDL_Surface* any = IMG_Load("tiny.gif");
    check("GIF refused", any == nullptr, "IMG_Load decoded it");
    SDL_RWops* file = SDL_RWFromFile("tiny.gif", "rb");
    SDL_Surface* named = file != nullptr ? IMG_LoadGIF_RW(file) : nullptr;
    check("GIF loader refuses",
          file != nullptr && named == nullptr && strstr(IMG_GetError(), "not linked") != nullptr,
          IMG_GetError());
    if (file != nullptr)
        SDL_RWclose(file);
    remove("tiny.gif");
    IMG_Quit();
}

} // namespace

int main() {
    if (SDL_Init(SDL_INIT_AUDIO) < 0) {
        check("SDL_Init", false, SDL_GetError());
        return 1;
    }
    checkMusic();
    checkImages();
    Mix_Quit();
    SDL_Quit();
    return 0;
}
