// Reports SDL's key and quit events for the buttons an input script presses.
// A first session runs until three quit events have come; a second one, with
// VANDRO_IGNORE_OS_EVENTS set, polls for a second while the quit request is
// still held.
#include "SDL.h"
#include "report.h"

static void reportEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        const SDL_keysym& k = event.key.keysym;
        report("%lu %s sym %d scancode %d unicode %d", (unsigned long)SDL_GetTicks(),
               event.type == SDL_KEYDOWN ? "down" : "up", (int)k.sym, (int)k.scancode,
               (int)k.unicode);
    } else if (event.type == SDL_QUIT) {
        report("%lu quit", (unsigned long)SDL_GetTicks());
    }
}

static bool startVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return false;
    }
    return true;
}

// One pass a frame, as a game's main loop.
static int pollUntil(int quitsWanted, Uint32 untilMs) {
    int quits = 0;
    while (quits < quitsWanted && SDL_GetTicks() < untilMs) {
        SDL_Event event;
        // Every poll pumps, and every pump queues another quit while the
        // system asks: stop draining once enough have come.
        while (quits < quitsWanted && SDL_PollEvent(&event)) {
            reportEvent(event);
            quits += event.type == SDL_QUIT;
        }
        SDL_Delay(16);
    }
    return quits;
}

int main(int, char**) {
    // The console has one screen: SDL must pick its driver whatever is asked.
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
    if (!startVideo()) {
        return 1;
    }
    char driver[16] = "";
    report("driver %s", SDL_VideoDriverName(driver, sizeof driver) ? driver : "none");
    SDL_EnableUNICODE(1);
    if (pollUntil(3, 20000) != 3) {
        report("missing quit events");
        return 2;
    }
    SDL_Quit();

    SDL_putenv(const_cast<char*>("VANDRO_IGNORE_OS_EVENTS="));
    if (!startVideo()) {
        return 1;
    }
    report("ignoring the system");
    int quits = pollUntil(1, SDL_GetTicks() + 1000);
    report("quit events while ignoring: %d", quits);
    SDL_Quit();
    return 0;
}
