// The stack protector of code compiled for a desktop C library (Debian's
// SDL_image and SDL_ttf): the canary they compare against, and the call they
// make when a frame's canary was overwritten.
#include <stdint.h>
#include <stdlib.h>

extern "C" {

// No source of randomness at start-up, so a fixed canary. Its zero byte stops
// string copies; it lives in .data because AppMain clears .bss only after the
// first protected frames may have been entered.
uintptr_t __stack_chk_guard = 0x000aff0du;

// A smashed stack cannot be trusted to unwind: end the module at once, as the
// PNG decoder does on a fatal error.
[[noreturn]] void __stack_chk_fail(void) {
    abort();
}

}  // extern "C"
