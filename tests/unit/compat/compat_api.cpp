/*
 * Backs the tests' side of compat_api.h: abort longjmps into the target abortsIn arms, or aborts
 * the process when none is armed. SDL_SetError keeps its formatted text, and each real image init
 * counts its calls.
 */
#include "compat_api.h"

#include <cstdlib>

std::jmp_buf* compatAbortTarget = nullptr;

static std::string sdlError;

extern "C" [[noreturn]] void compat_test_abort(void) {
    if (compatAbortTarget == nullptr) {
        std::abort();  // an abort no test expected
    }
    std::longjmp(*compatAbortTarget, 1);
}

extern "C" void compat_test_SDL_SetError(const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    // Text longer than 255 characters is cut by vsnprintf, so lastSdlError returns at most that
    // much.
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    sdlError = text;
}

std::string lastSdlError() { return sdlError; }

int realTiffInits = 0;
int realWebpInits = 0;
extern "C" int compat___real_IMG_InitTIF(void) { return ++realTiffInits, 0; }
extern "C" int compat___real_IMG_InitWEBP(void) { return ++realWebpInits, 0; }
