// Opens SDL's audio, lets it play, and returns from main without closing it
// or SDL: the sound engine's two tasks are still mixing into heap blocks when
// the program ends. The runtime must stop them before it releases the heap.
#include <string.h>

#include "SDL.h"

#include "runtime/debug.h"

namespace {

volatile int fills;

// Allocates and frees on the engine's task, as a mixer decoding music does.
void fill(void*, Uint8* stream, int len) {
    void* scratch = SDL_malloc(64);
    memset(stream, 0, static_cast<size_t>(len));
    SDL_free(scratch);
    fills = fills + 1;
}

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_AUDIO) != 0)
        return 2;
    SDL_AudioSpec spec;
    memset(&spec, 0, sizeof spec);
    spec.freq = 44100;
    spec.format = AUDIO_S16LSB;
    spec.channels = 2;
    spec.samples = 1024;
    spec.callback = fill;
    if (SDL_OpenAudio(&spec, nullptr) != 0)
        return 3;
    SDL_PauseAudio(0);
    SDL_Delay(200);
    debug_printf("fills %s\n", fills > 0 ? "yes" : "no");
    return 0;
}
