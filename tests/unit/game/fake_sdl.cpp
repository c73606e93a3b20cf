// The C interface of the fake: the functions of SDL, SDL_image, SDL_ttf and
// SDL_mixer that the game calls, and the platform's volume hook.
#include "fake_media.h"
#include "vandro_sound.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <string>

// Fake definitions of these types. A font keeps its point size because rendered text width and
// height are derived from it.
struct _TTF_Font {
    int size;
};

struct _Mix_Music {
    int unused;
};

using fake::FakeMedia;

namespace {

FakeMedia& media() {
    return FakeMedia::current();
}

// Prints six hex digits, zero padded: 0xFFFFFF gives "ffffff" and 0x10 gives "000010".
std::string hex(Uint32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(value));
    return text;
}

std::string label(const void* resource) {
    return media().ledger.labelOf(resource);
}

// Every surface shares the media's single pixel format and is entered in the ledger under name. It
// comes from new, so the release paths delete it.
SDL_Surface* newSurface(int w, int h, const std::string& name) {
    SDL_Surface* surface = new SDL_Surface{};
    surface->w = w;
    surface->h = h;
    surface->format = &media().format;
    media().ledger.add(surface, name);
    return surface;
}

// The call is recorded before the resource leaves the ledger, so it still shows its label rather
// than "unknown". A pointer that is not held is recorded as a fault.
void release(const void* resource, const std::string& call) {
    media().record(call + " " + label(resource));
    if (!media().ledger.remove(resource)) {
        media().fault(call + " of something not held");
    }
}

int initResult(const char* function) {
    media().record(function);
    return media().failing(function) ? -1 : 0;
}

} // namespace

extern "C" {

int SDL_Init(Uint32 flags) {
    media().record("SDL_Init " + std::to_string(flags));
    return media().failing("SDL_Init") ? -1 : 0;
}

// A screen still in the ledger is deleted here without an SDL_FreeSurface record or a fault.
void SDL_Quit(void) {
    media().record("SDL_Quit");
    // SDL releases the video surface itself when the game has not.
    const void* screen = media().ledger.find("screen");
    if (screen != nullptr) {
        media().ledger.remove(screen);
        delete static_cast<const SDL_Surface*>(screen);
    }
}

int SDL_ShowCursor(int toggle) {
    media().record("SDL_ShowCursor " + std::to_string(toggle));
    return 0;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    media().record("SDL_SetVideoMode " + std::to_string(width) + " " + std::to_string(height) +
                   " " + std::to_string(bpp) + " " + std::to_string(flags));
    if (media().failing("SDL_SetVideoMode")) {
        return nullptr;
    }
    return newSurface(width, height, "screen");
}

// A null surface is ignored and not recorded.
void SDL_FreeSurface(SDL_Surface* surface) {
    if (surface == nullptr) {
        return;
    }
    release(surface, "SDL_FreeSurface");
    delete surface;
}

// Reading the clock never advances it; only delays and charged calls do.
Uint32 SDL_GetTicks(void) {
    return media().clock.now();
}

// The delay is marked and the clock advanced before the runaway check, so a stop hook sees the
// final time.
void SDL_Delay(Uint32 ms) {
    media().mark("delay " + std::to_string(ms));
    media().clock.advance(ms);
    media().checkRunaway();
}

// Each drain that runs dry is marked as one "step" on the timeline.
int SDL_PollEvent(SDL_Event* event) {
    if (media().events.poll(event)) {
        return 1;
    }
    media().mark("step");
    return 0;
}

int SDL_Flip(SDL_Surface* surface) {
    media().record("SDL_Flip " + label(surface));
    media().mark("flip");
    // Flips cost whatever the test scripted for SDL_Flip, and nothing otherwise.
    media().clock.charge("SDL_Flip");
    media().checkRunaway();
    return 0;
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color) {
    // A null rect is recorded as "all". For example, rect {10, 20, 5, 5} in red is recorded as
    // "SDL_FillRect screen 10 20 5 5 ff0000".
    std::string where = rect == nullptr
                            ? "all"
                            : std::to_string(rect->x) + " " + std::to_string(rect->y) + " " +
                                  std::to_string(rect->w) + " " + std::to_string(rect->h);
    media().record("SDL_FillRect " + label(dst) + " " + where + " " + hex(color));
    return 0;
}

int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    // Only whether a source rect was given is recorded, as " part", not its bounds.
    std::string part = srcrect == nullptr ? "" : " part";
    media().record("SDL_UpperBlit " + label(src) + part + " " + label(dst) + " " +
                   std::to_string(dstrect->x) + " " + std::to_string(dstrect->y));
    return 0;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* const format, const Uint8 r, const Uint8 g,
                  const Uint8 b) {
    (void)format;
    // Packs the colour as 0xRRGGBB and ignores format, which agrees with the masks FakeMedia sets.
    return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
}

SDL_Surface* SDL_DisplayFormat(SDL_Surface* surface) {
    media().record("SDL_DisplayFormat " + label(surface));
    if (media().failing("SDL_DisplayFormat")) {
        return nullptr;
    }
    // The copy keeps the source's size and is labelled "converted " plus the source's label.
    return newSurface(surface->w, surface->h, "converted " + label(surface));
}

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    media().record(std::string("SDL_RWFromFile ") + file + " " + mode);
    if (media().fileMissing(file)) {
        return nullptr;
    }
    SDL_RWops* ops = new SDL_RWops{};
    // The stream's label carries the file name, which Mix_LoadWAV_RW later recovers.
    media().ledger.add(ops, std::string("file:") + file);
    return ops;
}

int IMG_Init(int flags) {
    media().record("IMG_Init " + std::to_string(flags));
    // Returns the configured flags whatever was requested, so tests can simulate missing loaders.
    return media().imgInitResult;
}

void IMG_Quit(void) {
    media().record("IMG_Quit");
}

SDL_Surface* IMG_Load(const char* file) {
    media().record(std::string("IMG_Load ") + file);
    // The load is charged before the file checks, so a missing or corrupt image still costs its
    // scripted time.
    media().clock.charge("IMG_Load");
    if (media().fileMissing(file) || media().fileCorrupt(file)) {
        return nullptr;
    }
    return newSurface(320, 240, std::string("image:") + file);
}

int TTF_Init(void) {
    return initResult("TTF_Init");
}

void TTF_Quit(void) {
    media().record("TTF_Quit");
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
    media().record(std::string("TTF_OpenFont ") + file + " " + std::to_string(ptsize));
    if (media().fileMissing(file) || media().fileCorrupt(file)) {
        return nullptr;
    }
    // The font is created before it is labelled, so two fonts of one size share a label.
    TTF_Font* font = new TTF_Font{ptsize};
    media().ledger.add(font, "font:" + std::to_string(ptsize));
    return font;
}

void TTF_CloseFont(TTF_Font* font) {
    release(font, "TTF_CloseFont");
    delete font;
}

// Half a point per character, so centring is visible in the blit positions.
SDL_Surface* TTF_RenderText_Solid(TTF_Font* font, const char* text, SDL_Color fg) {
    media().record(std::string("TTF_RenderText_Solid ") + label(font) + " " + text + " " +
                   hex(SDL_MapRGB(nullptr, fg.r, fg.g, fg.b)));
    if (font == nullptr || media().textFails(text)) {
        return nullptr;
    }
    // Width is characters × size / 2 with integer division. For example, "PAUSE" at size 20 is 5 ×
    // 20 / 2 = 50 pixels wide, and 3 characters at size 15 are 22.
    int width = static_cast<int>(std::strlen(text)) * font->size / 2;
    return newSurface(width, font->size, std::string("text:") + text);
}

int Mix_Init(int flags) {
    media().record("Mix_Init " + std::to_string(flags));
    return media().mixInitResult;
}

void Mix_Quit(void) {
    media().record("Mix_Quit");
}

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    media().record("Mix_OpenAudio " + std::to_string(frequency) + " " + hex(format) + " " +
                   std::to_string(channels) + " " + std::to_string(chunksize));
    return media().failing("Mix_OpenAudio") ? -1 : 0;
}

void Mix_CloseAudio(void) {
    media().record("Mix_CloseAudio");
}

// Closes the stream whether or not the sound decodes, as freesrc asks.
Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
    media().record("Mix_LoadWAV_RW " + label(src) + " " + std::to_string(freesrc));
    if (src == nullptr) {
        return nullptr;
    }
    // The file name is recovered by cutting "file:" from the stream's label. This happens before
    // the stream is released, while its label is still known.
    std::string file = label(src).substr(std::strlen("file:"));
    if (freesrc != 0) {
        release(src, "SDL_RWclose");
        delete src;
    }
    // Corruption is checked after the release, so a corrupt sound still has its stream closed.
    if (media().fileCorrupt(file)) {
        return nullptr;
    }
    Mix_Chunk* chunk = new Mix_Chunk{};
    // Each chunk is labelled "chunk:" plus its file name, the label that recorded play calls
    // carry.
    media().ledger.add(chunk, "chunk:" + file);
    return chunk;
}

Mix_Music* Mix_LoadMUS(const char* file) {
    media().record(std::string("Mix_LoadMUS ") + file);
    if (media().fileMissing(file) || media().fileCorrupt(file)) {
        return nullptr;
    }
    Mix_Music* music = new Mix_Music{};
    media().ledger.add(music, std::string("music:") + file);
    return music;
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
    release(chunk, "Mix_FreeChunk");
    delete chunk;
}

void Mix_FreeMusic(Mix_Music* music) {
    release(music, "Mix_FreeMusic");
    delete music;
}

int Mix_HaltMusic(void) {
    media().record("Mix_HaltMusic");
    return 0;
}

int Mix_HaltChannel(int channel) {
    media().record("Mix_HaltChannel " + std::to_string(channel));
    return 0;
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
    // The recorded string is what BallTest::bounces() counts, for example "Mix_PlayChannelTimed -1
    // chunk:bounce 0 -1".
    media().record("Mix_PlayChannelTimed " + std::to_string(channel) + " " + label(chunk) + " " +
                   std::to_string(loops) + " " + std::to_string(ticks));
    return 0;
}

int Mix_VolumeMusic(int volume) {
    media().record("Mix_VolumeMusic " + std::to_string(volume));
    return 0;
}

int Mix_PlayMusic(Mix_Music* music, int loops) {
    media().record("Mix_PlayMusic " + label(music) + " " + std::to_string(loops));
    return 0;
}

void _vandroSoundSetVolume(int8_t v) {
    // Volumes are kept in the order applied rather than recorded as calls.
    media().appliedVolumes.push_back(v);
}

} // extern "C"
