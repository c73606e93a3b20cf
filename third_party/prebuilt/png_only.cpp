// SDL_image with PNG alone, for a module that loads nothing else (linked
// through SDL_image_png_only). IMG_Load tries each format of SDL_image's table
// in turn; the linker's --wrap points every other format's entries here, so
// their loaders stay out of the module: no such file is recognised, and a
// loader asked for by name refuses. IMG_Init fails for JPEG, TIFF and WebP
// here without touching their decoders (libjpeg stays out too; these take the
// place of runtime/compat/image_codecs.cpp's TIFF and WebP ones); IMG_Quit has
// nothing to undo.
#include <stddef.h>

extern "C" {

struct SDL_RWops;
struct SDL_Surface;
void SDL_SetError(const char* fmt, ...);

#define TROMBLE_IMAGE_FORMAT_LEFT_OUT(format, name)                                 \
    int __wrap_IMG_is##format(SDL_RWops*) { return 0; }                             \
    SDL_Surface* __wrap_IMG_Load##format##_RW(SDL_RWops*) {                         \
        SDL_SetError(name " images are not linked into this module");               \
        return NULL;                                                                \
    }

TROMBLE_IMAGE_FORMAT_LEFT_OUT(BMP, "BMP")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(CUR, "CUR")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(ICO, "ICO")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(GIF, "GIF")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(JPG, "JPEG")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(LBM, "LBM")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(PCX, "PCX")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(PNM, "PNM")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(TIF, "TIFF")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(WEBP, "WebP")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(XCF, "XCF")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(XPM, "XPM")
TROMBLE_IMAGE_FORMAT_LEFT_OUT(XV, "XV")

// TGA has no signature: SDL_image loads it only when asked for by name.
SDL_Surface* __wrap_IMG_LoadTGA_RW(SDL_RWops*) {
    SDL_SetError("TGA images are not linked into this module");
    return NULL;
}

#define TROMBLE_IMAGE_DECODER_LEFT_OUT(format, name)                               \
    int __wrap_IMG_Init##format(void) {                                             \
        SDL_SetError(name " images are not linked into this module");               \
        return -1;                                                                  \
    }

TROMBLE_IMAGE_DECODER_LEFT_OUT(JPG, "JPEG")
TROMBLE_IMAGE_DECODER_LEFT_OUT(TIF, "TIFF")
TROMBLE_IMAGE_DECODER_LEFT_OUT(WEBP, "WebP")

void __wrap_IMG_QuitJPG(void) {}
void __wrap_IMG_QuitTIF(void) {}
void __wrap_IMG_QuitWEBP(void) {}

} // extern "C"
