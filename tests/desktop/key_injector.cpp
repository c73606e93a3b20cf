// Preloaded into the desktop game by its tests (LD_PRELOAD). Stands between
// the game and the real SDL 1.2: pushes scripted key events into SDL's own
// queue, saves chosen frames as BMP files and counts the frames shown.
//
//   TROMBLE_TEST_KEYS    "MS:+KEY MS:-KEY ...": key down (+) or up (-) of the
//                        SDL key code KEY once SDL_GetTicks reaches MS;
//                        "MS:close" closes the window (an SDL_QUIT event)
//   TROMBLE_TEST_SHOTS   "MS:FILE ...": the first frame flipped at or after MS
//   TROMBLE_TEST_REPORT  FILE: written when the process ends, one "NAME VALUE"
//                        a line: frames (the count shown), sdl_quit (1 when
//                        the game shut SDL down) and title (the window's)
#include <SDL.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct KeyAction {
    Uint32 at;
    bool down;
    SDLKey key;
    bool close; // an SDL_QUIT event instead of a key
};

struct Shot {
    Uint32 at;
    std::string file;
};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

std::vector<KeyAction> parseKeys(const std::string& text) {
    std::vector<KeyAction> actions;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        size_t colon = item.find(':');
        if (colon == std::string::npos || colon + 2 > item.size()) {
            continue;
        }
        KeyAction a{};
        a.at = static_cast<Uint32>(std::stoul(item.substr(0, colon)));
        a.close = item.substr(colon + 1) == "close";
        if (!a.close) {
            a.down = item[colon + 1] == '+';
            a.key = static_cast<SDLKey>(std::stoi(item.substr(colon + 2)));
        }
        actions.push_back(a);
    }
    return actions;
}

std::vector<Shot> parseShots(const std::string& text) {
    std::vector<Shot> shots;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        size_t colon = item.find(':');
        if (colon != std::string::npos) {
            shots.push_back(
                {static_cast<Uint32>(std::stoul(item.substr(0, colon))), item.substr(colon + 1)});
        }
    }
    return shots;
}

template <typename Function> Function realFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The script of one run; reports the frame count when the process ends.
class Script {
  public:
    Script()
        : keys_(parseKeys(environment("TROMBLE_TEST_KEYS"))),
          shots_(parseShots(environment("TROMBLE_TEST_SHOTS"))),
          report_(environment("TROMBLE_TEST_REPORT")) {}

    ~Script() {
        if (!report_.empty()) {
            std::ofstream(report_) << "frames " << frames_ << "\nsdl_quit " << (quit_ ? 1 : 0)
                                   << "\ntitle " << title_ << "\n";
        }
    }

    void pushDueKeys() {
        Uint32 now = SDL_GetTicks();
        while (nextKey_ < keys_.size() && keys_[nextKey_].at <= now) {
            const KeyAction& a = keys_[nextKey_++];
            SDL_Event e{};
            if (a.close) {
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
                continue;
            }
            e.type = a.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.type = e.type;
            e.key.state = a.down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = a.key;
            SDL_PushEvent(&e);
        }
    }

    void sdlQuit() { quit_ = true; }

    void frameShown(SDL_Surface* surface) {
        if (frames_ == 0) {
            char* title = nullptr;
            SDL_WM_GetCaption(&title, nullptr);
            title_ = title == nullptr ? "" : title;
        }
        frames_++;
        Uint32 now = SDL_GetTicks();
        while (nextShot_ < shots_.size() && shots_[nextShot_].at <= now) {
            SDL_SaveBMP(surface, shots_[nextShot_++].file.c_str());
        }
    }

  private:
    std::vector<KeyAction> keys_;
    std::vector<Shot> shots_;
    std::string report_;
    size_t nextKey_ = 0;
    size_t nextShot_ = 0;
    long frames_ = 0;
    std::string title_;
    bool quit_ = false;
};

Script& script() {
    static Script s;
    return s;
}

// Made at load time, so the report is written even if no frame is shown.
[[maybe_unused]] const bool scriptReady = (script(), true);

} // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    static auto real = realFunction<int (*)(SDL_Event*)>("SDL_PollEvent");
    script().pushDueKeys();
    return real(event);
}

// Saved before the real flip: with a software surface the pixels are final.
extern "C" int SDL_Flip(SDL_Surface* screen) {
    static auto real = realFunction<int (*)(SDL_Surface*)>("SDL_Flip");
    script().frameShown(screen);
    return real(screen);
}

extern "C" void SDL_Quit(void) {
    static auto real = realFunction<void (*)(void)>("SDL_Quit");
    script().sdlQuit();
    real();
}
