// The desktop's window and devices, between the game and SDL 1.2. Linked with
// -Wl,--wrap for SDL_Init, SDL_SetVideoMode, SDL_PollEvent and SDL_Flip:
// - with no display the game fails at start-up with one line, instead of
//   SDL falling back to drawing in the terminal;
// - with no sound device it plays silently, with one line;
// - the window has its title;
// - closing the window, SIGINT and SIGTERM end the game through quitGame,
//   its own way out (assets released, status 0). The game itself ignores
//   quit requests, as it must on the console;
// - frames are shown at most at the display's pace, so an idle screen does
//   not keep a core busy.
#include "desktop_platform.h"
#include "main.h"

#include <SDL.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const char* const windowTitle = "Simple Tromble Sample";
const double framePeriodMs = 1000.0 / 60.0;

volatile sig_atomic_t stopSignal = 0;
bool quitPassedOn = false;
double nextFrameMs = 0.0;

void stopOnSignal(int signal) {
    stopSignal = signal;
    // A second signal ends the process at once, should the game hang.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

// Holds what a library writes to standard error while it probes devices:
// ALSA's lines for a missing sound card, for instance.
class StderrCapture {
  public:
    StderrCapture() : saved_(dup(STDERR_FILENO)), file_(tmpfile()) {
        fflush(stderr);
        if (saved_ >= 0 && file_ != nullptr) {
            dup2(fileno(file_), STDERR_FILENO);
        }
    }
    ~StderrCapture() { restore(false); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts standard error back; `replay` copies what was held onto it.
    void restore(bool replay) {
        if (saved_ < 0) {
            return;
        }
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        if (file_ == nullptr) {
            return;
        }
        if (replay) {
            rewind(file_);
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, file_)) > 0) {
                fwrite(buffer, 1, n, stderr);
            }
        }
        fclose(file_);
        file_ = nullptr;
    }

  private:
    int saved_;
    FILE* file_;
};

bool chosenByUser(const char* variable) {
    const char* value = getenv(variable);
    return value != nullptr && *value != '\0';
}

// Opens SDL's audio, falling back to its silent driver when no device is
// usable; false only when even that fails.
bool initAudio() {
    StderrCapture probe;
    // SDL 1.2 succeeds without a driver, and fails only when the game opens
    // the device; so ask which driver it found.
    char driver[32];
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
        SDL_AudioDriverName(driver, sizeof driver) != nullptr) {
        probe.restore(true);
        return true;
    }
    probe.restore(false);
    return desktopPlaySilently(SDL_GetError());
}

} // namespace

void desktopCatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    // SDL leaves handlers it did not install alone.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool desktopPlaySilently(const char* reason) {
    fprintf(stderr, "tromble: no sound device (%s); playing without sound\n", reason);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

extern "C" int __real_SDL_Init(Uint32 flags);
extern "C" SDL_Surface* __real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
extern "C" int __real_SDL_PollEvent(SDL_Event* event);
extern "C" int __real_SDL_Flip(SDL_Surface* screen);

extern "C" int __wrap_SDL_Init(Uint32 flags) {
    // Left to itself, SDL 1.2 falls back to drawing in the terminal when no
    // display answers; the user may still choose any driver by name.
    bool pickDisplay = (flags & SDL_INIT_VIDEO) != 0 && !chosenByUser("SDL_VIDEODRIVER");
    if (pickDisplay) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    int result = __real_SDL_Init(flags & ~SDL_INIT_AUDIO);
    if (pickDisplay) {
        unsetenv("SDL_VIDEODRIVER");
    }
    if (result < 0) {
        if (pickDisplay) {
            fprintf(stderr,
                    "tromble: cannot open a window: no display (%s); set DISPLAY, or "
                    "SDL_VIDEODRIVER to choose another video driver\n",
                    SDL_GetError());
        } else {
            fprintf(stderr, "tromble: cannot start SDL: %s\n", SDL_GetError());
        }
        return result;
    }
    if ((flags & SDL_INIT_AUDIO) != 0 && !initAudio()) {
        fprintf(stderr, "tromble: cannot start SDL's audio: %s\n", SDL_GetError());
        return -1;
    }
    return 0;
}

extern "C" SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    SDL_WM_SetCaption(windowTitle, windowTitle);
    SDL_Surface* screen = __real_SDL_SetVideoMode(width, height, bpp, flags);
    if (screen == nullptr) {
        fprintf(stderr, "tromble: cannot open a window: %s\n", SDL_GetError());
    }
    return screen;
}

extern "C" int __wrap_SDL_PollEvent(SDL_Event* event) {
    int result = __real_SDL_PollEvent(event);
    bool closed = result != 0 && event != nullptr && event->type == SDL_QUIT;
    if ((closed || stopSignal != 0) && !quitPassedOn) {
        quitPassedOn = true;
        quitGame();
    }
    return result;
}

extern "C" int __wrap_SDL_Flip(SDL_Surface* screen) {
    int result = __real_SDL_Flip(screen);
    double now = SDL_GetTicks();
    if (nextFrameMs > now + framePeriodMs || nextFrameMs < now - framePeriodMs) {
        nextFrameMs = now; // a long stall, or the first frame: start over from here
    }
    if (nextFrameMs > now) {
        SDL_Delay(static_cast<Uint32>(nextFrameMs - now));
    }
    nextFrameMs += framePeriodMs;
    return result;
}
