// Preloaded into vandro-sim by its tests (LD_PRELOAD), under SDL's dummy video
// driver: pushes scripted keyboard events into SDL 2's queue, as a user at the
// window would type them.
//
//   VANDRO_TEST_KEYS  "MS:+KEY MS:-KEY ...": key down (+) or up (-) once the
//                     process has run MS milliseconds; KEY is an SDL key name
//                     ("Left Ctrl", written Left_Ctrl; "Q"; "F9"), and
//                     "ctrl+Q" holds Left Ctrl as the key's modifier
#include <SDL.h>

#include <dlfcn.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct KeyAction {
    Uint32 at;
    bool down;
    SDL_Keycode key;
    Uint16 mod;
};

std::vector<KeyAction> parse(const char* text) {
    std::vector<KeyAction> actions;
    std::istringstream in(text == nullptr ? "" : text);
    std::string item;
    while (in >> item) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos || colon + 2 > item.size())
            continue;
        KeyAction a{};
        a.at = static_cast<Uint32>(std::stoul(item.substr(0, colon)));
        a.down = item[colon + 1] == '+';
        std::string name = item.substr(colon + 2);
        if (name.rfind("ctrl+", 0) == 0) {
            a.mod = KMOD_LCTRL;
            name = name.substr(5);
        }
        for (char& c : name)
            c = c == '_' ? ' ' : c;
        a.key = SDL_GetKeyFromName(name.c_str());
        actions.push_back(a);
    }
    return actions;
}

class Script {
  public:
    void pushDue() {
        if (!started_) {
            started_ = true;
            actions_ = parse(std::getenv("VANDRO_TEST_KEYS"));
        }
        const Uint32 now = SDL_GetTicks();
        while (next_ < actions_.size() && actions_[next_].at <= now) {
            const KeyAction& a = actions_[next_++];
            SDL_Event e{};
            e.type = a.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = a.down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = a.key;
            e.key.keysym.mod = a.mod;
            SDL_PushEvent(&e);
        }
    }

  private:
    bool started_ = false;
    std::vector<KeyAction> actions_;
    size_t next_ = 0;
};

Script& script() {
    static Script s;
    return s;
}

} // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    static auto real = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    script().pushDue();
    return real(event);
}
