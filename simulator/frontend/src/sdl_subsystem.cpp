#include "sdl_subsystem.h"

#include "vandro/frontend/error.h"

#include <SDL.h>

namespace vandro::frontend {

std::string sdlFailure(const std::string& what) {
    const char* reason = SDL_GetError();
    return what + ": " + (reason && *reason ? reason : "unknown SDL error");
}

SdlSubsystem::SdlSubsystem(uint32_t flags, const std::string& what) : flags_(flags) {
    // Ctrl+C belongs to the simulator, not to the guest's quit request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(flags) != 0)
        throw Error(sdlFailure(what));
}

SdlSubsystem::~SdlSubsystem() {
    SDL_QuitSubSystem(flags_);
    if (SDL_WasInit(0) == 0)
        SDL_Quit();
}

} // namespace vandro::frontend
