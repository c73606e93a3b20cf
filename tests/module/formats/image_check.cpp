// SDL_image with every format the console decodes, linked as a module links
// the whole stack: JPEG (baseline and progressive) decodes, and the formats it
// refuses (TIFF, WebP) fail with an error in every order of loading, before
// and after another format was set up, never by a fault.
// Each check reports "images: <name> ok" or "images: <name> FAIL ...". Each
// JPEG it decodes is written beside it as raw 24-bit RGB (<name>.rgb), for
// the host to compare with the desktop's SDL_image.
#include <stdio.h>
#include <string.h>

#include "SDL.h"
#include "SDL_image.h"

extern "C" int serial_putc(int c);

namespace {

void check(const char* name, bool ok, const char* detail = "") {
    char line[240];
    snprintf(line, sizeof line, "images: %s %s%s", name, ok ? "ok" : "FAIL ", ok ? "" : detail);
    for (const char* c = line; *c != '\0'; ++c)
        serial_putc(*c);
    serial_putc('\n');
}

bool writeFile(const char* name, const void* bytes, size_t size) {
    FILE* out = fopen(name, "wb");
    const bool wrote = out != nullptr && fwrite(bytes, 1, size, out) == size;
    return out != nullptr && fclose(out) == 0 && wrote;
}

// The picture as rows of R, G, B bytes, whatever format SDL_image gave it.
bool writeRgb(SDL_Surface* picture, const char* name) {
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, 24,
                                            0x0000FF, 0x00FF00, 0xFF0000, 0);
    if (rgb == nullptr || SDL_BlitSurface(picture, nullptr, rgb, nullptr) < 0) {
        SDL_FreeSurface(rgb);
        return false;
    }
    FILE* out = fopen(name, "wb");
    bool wrote = out != nullptr;
    for (int y = 0; wrote && y < rgb->h; ++y)
        wrote = fwrite(static_cast<Uint8*>(rgb->pixels) + y * rgb->pitch, 3, rgb->w, out) ==
                static_cast<size_t>(rgb->w);
    SDL_FreeSurface(rgb);
    return out != nullptr && fclose(out) == 0 && wrote;
}

void checkJpeg(const char* name, const char* file, const char* dump) {
    SDL_RWops* rw = SDL_RWFromFile(file, "rb");
    char label[64];
    snprintf(label, sizeof label, "%s is JPEG", name);
    check(label, rw != nullptr && IMG_isJPG(rw));
    if (rw != nullptr)
        SDL_RWclose(rw);
    SDL_Surface* picture = IMG_Load(file);
    snprintf(label, sizeof label, "%s decodes", name);
    check(label, picture != nullptr && picture->w == 320 && picture->h == 240, IMG_GetError());
    if (picture == nullptr)
        return;
    snprintf(label, sizeof label, "%s written", name);
    check(label, writeRgb(picture, dump));
    SDL_FreeSurface(picture);
}

// Files that SDL_image recognises by their first bytes, and nothing behind.
void writeRefusedFiles() {
    static const unsigned char tiff[16] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    static const unsigned char webp[32] = {'R', 'I', 'F', 'F', 24, 0, 0, 0, 'W', 'E', 'B',
                                           'P', 'V', 'P', '8', ' '};
    writeFile("tiny.tif", tiff, sizeof tiff);
    writeFile("tiny.webp", webp, sizeof webp);
}

void checkRefused(const char* when) {
    struct Refused {
        const char* format;
        const char* file;
    } const cases[] = {{"TIFF", "tiny.tif"}, {"WebP", "tiny.webp"}};
    for (const Refused& c : cases) {
        SDL_ClearError();
        SDL_Surface* picture = IMG_Load(c.file);
        char label[80];
        snprintf(label, sizeof label, "%s refused %s", c.format, when);
        check(label, picture == nullptr && IMG_GetError()[0] != '\0', "decoded, or no error");
        if (picture != nullptr)
            SDL_FreeSurface(picture);
    }
}

void checkDamagedJpeg() {
    // A start-of-image marker and a frame header that ends too soon.
    static const unsigned char damaged[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                                            0,    1,    1,    0,    0, 1,  0,   1,   0,   0,
                                            0xFF, 0xC0, 0,    17,   8, 0};
    writeFile("damaged.jpg", damaged, sizeof damaged);
    SDL_Surface* picture = IMG_Load("damaged.jpg");
    check("damaged JPEG fails", picture == nullptr && IMG_GetError()[0] != '\0',
          "decoded, or no error");
    if (picture != nullptr)
        SDL_FreeSurface(picture);
    remove("damaged.jpg");
}

} // namespace

int main() {
    if (SDL_Init(0) < 0) {
        check("SDL_Init", false, SDL_GetError());
        return 1;
    }
    writeRefusedFiles();
    // Before anything was set up, then once PNG was: the order that used to
    // send a refused format's loader through an empty table.
    checkRefused("first");
    const int inited = IMG_Init(IMG_INIT_PNG);
    check("PNG set up", (inited & IMG_INIT_PNG) != 0, IMG_GetError());
    SDL_Surface* png = IMG_Load("splash.png");
    check("PNG", png != nullptr && png->w == 320, IMG_GetError());
    if (png != nullptr)
        SDL_FreeSurface(png);
    checkRefused("after PNG");

    const int all = IMG_Init(IMG_INIT_JPG | IMG_INIT_TIF | IMG_INIT_WEBP);
    check("IMG_Init reports JPG", (all & IMG_INIT_JPG) != 0, IMG_GetError());
    check("IMG_Init leaves TIF and WEBP", (all & (IMG_INIT_TIF | IMG_INIT_WEBP)) == 0);
    checkJpeg("baseline", "baseline.jpg", "baseline.rgb");
    checkJpeg("progressive", "progressive.jpg", "progressive.rgb");
    checkDamagedJpeg();
    checkRefused("after JPEG");
    remove("tiny.tif");
    remove("tiny.webp");
    IMG_Quit();
    SDL_Quit();
    return 0;
}
