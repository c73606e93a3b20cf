// Reports what SDL says of the screen before a mode is set, then SDL's key and
// quit events for the buttons an input script presses.
// A first session polls until 1.9 s, while the script makes the quit request
// three times; a second one, with VANDRO_IGNORE_OS_EVENTS set, polls for a
// second while the request is made once more.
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

// One pass a frame, as a game's main loop: drain the queue, then wait.
static int pollUntil(Uint32 untilMs) {
    int quits = 0;
    while (SDL_GetTicks() < untilMs) {
        SDL_Event event;
        // Every poll pumps: a system that answered every check while asking
        // would keep the queue from running dry. The bound keeps that fault
        // from hanging the run; its extra quit events show in the report.
        for (int n = 0; n < 32 && SDL_PollEvent(&event); n++) {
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
    // Before any mode, SDL describes the panel; a mode of 0x0x0 is the panel's.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    report("video info %dx%d bpp %d", info->current_w, info->current_h,
           info->vfmt->BitsPerPixel);
    SDL_Surface* screen = SDL_SetVideoMode(0, 0, 0, SDL_SWSURFACE);
    if (screen != nullptr) {
        report("mode %dx%d bpp %d", screen->w, screen->h, screen->format->BitsPerPixel);
    } else {
        report("mode failed: %s", SDL_GetError());
    }
    SDL_EnableUNICODE(1);
    pollUntil(1900);
    SDL_Quit();

    SDL_putenv(const_cast<char*>("VANDRO_IGNORE_OS_EVENTS="));
    if (!startVideo()) {
        return 1;
    }
    report("ignoring the system");
    int quits = pollUntil(SDL_GetTicks() + 1000);
    report("quit events while ignoring: %d", quits);
    SDL_Quit();
    return 0;
}
