// The touch panel as SDL's mouse. A first button chooses the video mode (UP
// the panel's 320x240x32, DOWN 640x480x16, LEFT 160x120x8 centred, RIGHT
// 1280x960x32); then every mouse event is reported, and after each pass
// that had one, what SDL_GetMouseState and SDL_GetRelativeMouseState say.
// A warps the pointer to the screen's centre; B makes a cursor of its own
// (8x8 white, hot spot at its top left corner), which SDL draws into the
// screen as its software cursors go: the screen is cleared once, and each
// frame only flipped, so the cursor stays where SDL drew it. START ends it.
#include "SDL.h"
#include "report.h"

struct Mode {
    SDLKey key;
    int w, h, bpp;
};

static const Mode MODES[] = {
    {SDLK_UP, 320, 240, 32},
    {SDLK_DOWN, 640, 480, 16},
    {SDLK_LEFT, 160, 120, 8},
    {SDLK_RIGHT, 1280, 960, 32},
};

static SDL_Surface* chooseMode() {
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type != SDL_KEYDOWN) {
                continue;
            }
            for (const Mode& m : MODES) {
                if (event.key.keysym.sym == m.key) {
                    SDL_Surface* screen = SDL_SetVideoMode(m.w, m.h, m.bpp, SDL_SWSURFACE);
                    if (screen != nullptr) {
                        report("mode %dx%dx%d", screen->w, screen->h,
                               screen->format->BitsPerPixel);
                    }
                    return screen;
                }
            }
        }
        SDL_Delay(10);
    }
}

static SDL_Cursor* whiteSquare() {
    Uint8 data[8] = {0};
    Uint8 mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return SDL_CreateCursor(data, mask, 8, 8, 0, 0);
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = chooseMode();
    if (screen == nullptr) {
        report("mode failed: %s", SDL_GetError());
        return 2;
    }
    if (screen->format->BitsPerPixel == 8) {
        SDL_Color black = {0, 0, 0, 0};
        SDL_SetColors(screen, &black, 0, 1);
    }
    SDL_FillRect(screen, nullptr, 0);
    SDL_Cursor* cursor = nullptr;
    bool running = true;
    while (running) {
        bool mouse = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_MOUSEMOTION:
                report("motion %d,%d rel %d,%d state %d", event.motion.x, event.motion.y,
                       event.motion.xrel, event.motion.yrel, event.motion.state);
                mouse = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                report("%s %d,%d button %d", event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up",
                       event.button.x, event.button.y, event.button.button);
                mouse = true;
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_LCTRL) {
                    report("warp");
                    SDL_WarpMouse(static_cast<Uint16>(screen->w / 2),
                                  static_cast<Uint16>(screen->h / 2));
                } else if (event.key.keysym.sym == SDLK_LALT && cursor == nullptr) {
                    cursor = whiteSquare();
                    SDL_SetCursor(cursor);
                    report("cursor shown %d", SDL_ShowCursor(SDL_QUERY));
                } else if (event.key.keysym.sym == SDLK_RETURN) {
                    running = false;
                }
                break;
            case SDL_QUIT:
                running = false;
                break;
            default:
                break;
            }
        }
        if (mouse) {
            int x, y, dx, dy;
            const Uint8 buttons = SDL_GetMouseState(&x, &y);
            SDL_GetRelativeMouseState(&dx, &dy);
            report("state %d,%d buttons %d rel %d,%d", x, y, buttons, dx, dy);
        }
        SDL_Flip(screen);
    }
    if (cursor != nullptr) {
        SDL_FreeCursor(cursor);
    }
    SDL_Quit();
    return 0;
}
