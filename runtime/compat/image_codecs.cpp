// The console decodes PNG only. Debian's SDL_image also links the JPEG, TIFF
// and WebP decoders; here their initialisations fail with a clear error, so
// IMG_Init leaves those flags unset and each loader gives up before it
// decodes anything (every IMG_Load*_RW first checks IMG_Init for its format).
// The decoders' entry points are still referenced by the archive: they are
// answered below as failures, never as successes, should anything reach them.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void SDL_SetError(const char* fmt, ...);

// Installed with the linker's --wrap for IMG_InitJPG, IMG_InitTIF, IMG_InitWEBP.
int __wrap_IMG_InitJPG(void) {
    SDL_SetError("JPEG images are not supported");
    return -1;
}

int __wrap_IMG_InitTIF(void) {
    SDL_SetError("TIFF images are not supported");
    return -1;
}

int __wrap_IMG_InitWEBP(void) {
    SDL_SetError("WebP images are not supported");
    return -1;
}

// libjpeg. Every decompression record starts with its error manager, whose
// first member is error_exit, which must not return: the one way to refuse.
struct jpeg_error_mgr_head {
    void (*error_exit)(void* cinfo);
};
struct jpeg_common_head {
    jpeg_error_mgr_head* err;
};

void* jpeg_std_error(void* err) { return err; }

void jpeg_CreateDecompress(void* cinfo, int, size_t) {
    static_cast<jpeg_common_head*>(cinfo)->err->error_exit(cinfo);
}

void jpeg_destroy_decompress(void*) {}
int jpeg_read_header(void*, int) { return 0; }
void jpeg_calc_output_dimensions(void*) {}
int jpeg_start_decompress(void*) { return 0; }
unsigned jpeg_read_scanlines(void*, void*, unsigned) { return 0; }
int jpeg_finish_decompress(void*) { return 0; }
int jpeg_resync_to_restart(void*, int) { return 0; }

// libtiff: no file ever opens.
void* TIFFClientOpen(const char*, const char*, void*, void*, void*, void*, void*, void*, void*,
                     void*) {
    return nullptr;
}
void TIFFClose(void*) {}
int TIFFGetField(void*, uint32_t, ...) { return 0; }
int TIFFReadRGBAImage(void*, uint32_t, uint32_t, uint32_t*, int) { return 0; }
void* TIFFSetErrorHandler(void*) { return nullptr; }

// libwebp: every bitstream is an unsupported feature (VP8_STATUS_UNSUPPORTED_FEATURE).
int WebPGetFeaturesInternal(const uint8_t*, size_t, void*, int) { return 4; }
uint8_t* WebPDecodeRGBInto(const uint8_t*, size_t, uint8_t*, size_t, int) { return nullptr; }
uint8_t* WebPDecodeRGBAInto(const uint8_t*, size_t, uint8_t*, size_t, int) { return nullptr; }

}  // extern "C"
