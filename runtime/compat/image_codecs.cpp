// The console decodes PNG and JPEG (libjpeg-turbo, linked beside SDL_image),
// not TIFF or WebP. Debian's SDL_image also links those two decoders: here
// their initialisations fail with a clear error, so IMG_Init leaves their
// flags unset.
//
// That alone does not stop their loaders. SDL_image's loaders ask
// IMG_Init(format) and go on when it answers non-zero, and IMG_Init answers
// every format set up so far: once PNG is set up, a TIFF loader would call
// through its table of decoder functions, which only the real initialisation
// fills. So the initialisation still runs (it fills the table with the
// failing entry points below) and then reports the failure: a TIFF or WebP
// file fails with this error in every order of loading, and never reaches a
// null function.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void SDL_SetError(const char* fmt, ...);
int __real_IMG_InitTIF(void);
int __real_IMG_InitWEBP(void);

static const char tiffRefused[] = "TIFF images are not supported";
static const char webpRefused[] = "WebP images are not supported";

// Installed with the linker's --wrap for IMG_InitTIF and IMG_InitWEBP.
int __wrap_IMG_InitTIF(void) {
    __real_IMG_InitTIF();
    SDL_SetError(tiffRefused);
    return -1;
}

int __wrap_IMG_InitWEBP(void) {
    __real_IMG_InitWEBP();
    SDL_SetError(webpRefused);
    return -1;
}

// libtiff: no file ever opens.
void* TIFFClientOpen(const char*, const char*, void*, void*, void*, void*, void*, void*, void*,
                     void*) {
    SDL_SetError(tiffRefused);
    return nullptr;
}
void TIFFClose(void*) {}
int TIFFGetField(void*, uint32_t, ...) { return 0; }
int TIFFReadRGBAImage(void*, uint32_t, uint32_t, uint32_t*, int) { return 0; }
void* TIFFSetErrorHandler(void*) { return nullptr; }

// libwebp: every bitstream is an unsupported feature (VP8_STATUS_UNSUPPORTED_FEATURE).
// SDL_image replaces the error with its own words; the decoders set ours.
int WebPGetFeaturesInternal(const uint8_t*, size_t, void*, int) { return 4; }
uint8_t* WebPDecodeRGBInto(const uint8_t*, size_t, uint8_t*, size_t, int) {
    SDL_SetError(webpRefused);
    return nullptr;
}
uint8_t* WebPDecodeRGBAInto(const uint8_t*, size_t, uint8_t*, size_t, int) {
    SDL_SetError(webpRefused);
    return nullptr;
}

}  // extern "C"
