// The compatibility layer as the tests see it: its functions under the
// compat_ prefix the build gives them, and the stand-ins for what it calls.
#ifndef TESTS_UNIT_COMPAT_COMPAT_API_H
#define TESTS_UNIT_COMPAT_COMPAT_API_H

#include <csetjmp>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" {

extern uintptr_t compat___stack_chk_guard;
void compat___stack_chk_fail(void);
void compat___chk_fail(void);
void* compat___memcpy_chk(void* dest, const void* src, size_t len, size_t destlen);
void* compat___memmove_chk(void* dest, const void* src, size_t len, size_t destlen);
void* compat___memset_chk(void* dest, int c, size_t len, size_t destlen);
char* compat___strcpy_chk(char* dest, const char* src, size_t destlen);
int compat___snprintf_chk(char* s, size_t maxlen, int flag, size_t slen, const char* format, ...);
int compat___sprintf_chk(char* s, int flag, size_t slen, const char* format, ...);
int compat___fprintf_chk(FILE* stream, int flag, const char* format, ...);

const uint16_t** compat___ctype_b_loc(void);
const int32_t** compat___ctype_tolower_loc(void);
const int32_t** compat___ctype_toupper_loc(void);

int compat___isoc99_sscanf(const char* str, const char* format, ...);

int compat___wrap_IMG_InitTIF(void);
int compat___wrap_IMG_InitWEBP(void);
void* compat_TIFFClientOpen(const char*, const char*, void*, void*, void*, void*, void*, void*,
                            void*, void*);
int compat_WebPGetFeaturesInternal(const uint8_t* data, size_t size, void* features, int version);
uint8_t* compat_WebPDecodeRGBAInto(const uint8_t* data, size_t size, uint8_t* out, size_t outsize,
                                   int stride);

}  // extern "C"

// How often the layer ran SDL_image's own initialisations (stand-ins here).
extern int realTiffInits;
extern int realWebpInits;

// Where the layer's abort lands in the tests: a jump back into abortsIn.
extern std::jmp_buf* compatAbortTarget;

// Runs f and tells whether it called abort (instead of returning).
template <typename F>
bool abortsIn(F f) {
    std::jmp_buf target;
    compatAbortTarget = &target;
    if (setjmp(target) != 0) {
        compatAbortTarget = nullptr;
        return true;
    }
    f();
    compatAbortTarget = nullptr;
    return false;
}

// The text of the layer's last SDL_SetError call.
std::string lastSdlError();

#endif
