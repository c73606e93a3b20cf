#include "alsa_quiet.h"

#include <dlfcn.h>

namespace vandro::frontend {

namespace {

// alsa-lib's error handler, as snd_lib_error_set_handler takes it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignore(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void quietAlsaMessages() {
    // Loaded here as SDL loads it, so both use the one copy; it stays loaded
    // for the process, as SDL leaves it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa)
        return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignore);
}

} // namespace vandro::frontend
