#include "main.h"

#include "controls.h"
#include "game.h"
#include "graphics.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <stdint.h>

bool SDLIsInit = false;
bool TTFIsInit = false;
bool IMGIsInit = false;
bool MIXIsInit = false;
bool MIXIsOpen = false;
bool quit = false;
SDL_Event event;

static const double frameTime = 1000.0 / 60.0;

struct KeyBinding {
    SDLKey key;
    Control control;
};

// The console's buttons arrive as these keys; SDLK_PAUSE only from a keyboard.
static const KeyBinding keyBindings[] = {
    {SDLK_UP, CONTROL_UP},         {SDLK_DOWN, CONTROL_DOWN}, {SDLK_LEFT, CONTROL_LEFT},
    {SDLK_RIGHT, CONTROL_RIGHT},   {SDLK_LCTRL, CONTROL_A},   {SDLK_LALT, CONTROL_B},
    {SDLK_SPACE, CONTROL_X},       {SDLK_LSHIFT, CONTROL_Y},  {SDLK_RETURN, CONTROL_START},
    {SDLK_ESCAPE, CONTROL_SELECT}, {SDLK_TAB, CONTROL_L},     {SDLK_BACKSPACE, CONTROL_R},
    {SDLK_PAUSE, CONTROL_POWER},
};

bool init() {
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        return false;
    }
    SDLIsInit = true;
    SDL_ShowCursor(SDL_DISABLE);
    screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    if (screen == nullptr) {
        return false;
    }
    if (TTF_Init() < 0) {
        return false;
    }
    TTFIsInit = true;
    // A library that lacks a requested format is still usable for the others.
    if (IMG_Init(IMG_INIT_PNG) < 0) {
        return false;
    }
    IMGIsInit = true;
    if (Mix_Init(MIX_INIT_MOD | MIX_INIT_OGG) < 0) {
        return false;
    }
    MIXIsInit = true;
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) < 0) {
        return false;
    }
    MIXIsOpen = true;
    return true;
}

void cleanup() {
    if (MIXIsOpen) {
        Mix_CloseAudio();
    }
    if (MIXIsInit) {
        Mix_Quit();
    }
    if (IMGIsInit) {
        IMG_Quit();
    }
    if (TTFIsInit) {
        TTF_Quit();
    }
    if (screen != nullptr) {
        SDL_FreeSurface(screen);
    }
    if (SDLIsInit) {
        SDL_Quit();
    }
}

void quitGame() {
    quit = true;
}

static void clearControls() {
    for (int i = 0; i < CONTROL_COUNT; i++) {
        controlState[i].pressed = false;
        controlState[i].changed = false;
    }
}

static void applyKey(SDLKey key, bool pressed) {
    for (const KeyBinding& binding : keyBindings) {
        if (binding.key == key) {
            controlSetPressed(binding.control, pressed);
            return;
        }
    }
}

// Quit requests are taken off the queue and dropped: only SELECT on the
// splash screen ends the game.
static void translateEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) {
        applyKey(e.key.keysym.sym, true);
    } else if (e.type == SDL_KEYUP) {
        applyKey(e.key.keysym.sym, false);
    }
}

static void runUpdateStep() {
    for (int i = 0; i < CONTROL_COUNT; i++) {
        controlState[i].changed = false;
    }
    while (SDL_PollEvent(&event) != 0) {
        translateEvent(event);
    }
    gameUpdate();
}

// Unsigned subtraction, so the 32-bit tick counter may wrap around.
static int32_t ticksBetween(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    if (!init()) {
        cleanup();
        return 1;
    }
    // Read before loading, so the loading time counts into the first pass.
    int32_t currentTime = static_cast<int32_t>(SDL_GetTicks());
    clearControls();
    if (!gameLoadGame()) {
        quit = true;
    }
    double accumulator = 0.0;
    bool shouldDraw = false;
    while (!quit) {
        int32_t newTime = static_cast<int32_t>(SDL_GetTicks());
        int32_t deltaTime = ticksBetween(currentTime, newTime);
        accumulator += static_cast<double>(deltaTime);
        // Catches up without limit; a step that sets quit does not stop the
        // steps still due in this pass.
        while (accumulator >= frameTime) {
            accumulator -= frameTime;
            runUpdateStep();
            shouldDraw = true;
        }
        if (shouldDraw) {
            gameDraw();
        } else {
            SDL_Delay(1);
        }
        if (quit) {
            gameUnloadGame();
        }
        currentTime = newTime;
    }
    cleanup();
    return 0;
}
