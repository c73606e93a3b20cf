/*
 * Opens an SDL window that shows the fixed-size panel scaled by a whole factor, and uploads
 * 0x00RRGGBB frames to a streaming texture. poll turns SDL events into input: keys go to keys_,
 * the left mouse button to finger_, and function keys to requests or modes. takeRequests hands
 * over and clears the requests gathered since its last call. The SDL objects live in Sdl, which
 * keeps the video subsystem open for as long as the window exists. The first close of the window
 * reports quit in every later state; a second close, like Ctrl+Q, requests a stop.
 */
#include "vandro/frontend/window.h"

#include "sdl_subsystem.h"
#include "vandro/frontend/error.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace vandro::frontend {

namespace {

constexpr size_t kReportColumns = 100; // the widest line of a report dialog

// The destroy function is a template argument, so unique_ptr calls the matching SDL function and
// the deleter itself holds no state.
template <typename T, void (*destroy)(T*)> struct SdlDeleter {
    void operator()(T* p) const { destroy(p); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_Renderer, SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_Texture, SDL_DestroyTexture>>;

// Passes a non-null result through; a null one throws with SDL's error text.
template <typename P> P checked(P p, const char* what) {
    if (!p)
        throw Error(sdlFailure(what));
    return p;
}

// Without a display SDL quietly falls back to drivers that show nothing; a
// window nobody sees is an error unless the user chose such a driver.
void requireVisibleDriver() {
    // A driver named through the hint counts as the user's own choice, even one that shows
    // nothing.
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (chosen && *chosen)
        return;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        throw Error("cannot open the simulator's window: no display found (DISPLAY and "
                    "WAYLAND_DISPLAY are not usable); run headless or under xvfb-run");
    }
}

// The largest whole scale whose window fits the screen's usable area.
int fittingScale(int wanted) {
    // If the bounds of display 0 cannot be read or are empty, the requested scale is used
    // unchanged.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return wanted;
    // If the panel fits three times across but only twice down, fits is 2. The max keeps a scale
    // of 1 on a screen smaller than the panel.
    const int fits = std::min(usable.w / Window::kPanelWidth, usable.h / Window::kPanelHeight);
    return std::max(1, std::min(wanted, fits));
}

} // namespace

// Declared in this order so that they are torn down in the reverse one.
struct Window::Sdl {
    // Opened before, and closed after, every other member; it throws if video cannot start.
    SdlSubsystem video{SDL_INIT_VIDEO, "cannot open the simulator's window"};
    WindowPtr window;
    RendererPtr renderer;
    TexturePtr texture;
};

Window::Window(const WindowOptions& options)
    : sdl_(std::make_unique<Sdl>()), title_(options.title) {
    // Runs after make_unique<Sdl> has started video, since SDL only knows its current driver once
    // video is initialised.
    requireVisibleDriver();
    // A scale of zero or less counts as 1.
    scale_ = fittingScale(options.scale > 0 ? options.scale : 1);
    sdl_->window = WindowPtr(checked(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                                      SDL_WINDOWPOS_CENTERED, kPanelWidth * scale_,
                                                      kPanelHeight * scale_, SDL_WINDOW_RESIZABLE),
                                     "cannot open the simulator's window"));
    sdl_->renderer = RendererPtr(checked(SDL_CreateRenderer(sdl_->window.get(), -1, 0),
                                         "cannot draw in the simulator's window"));
    // A resized window keeps whole pixels: the panel grows in integer steps.
    SDL_RenderSetLogicalSize(sdl_->renderer.get(), kPanelWidth, kPanelHeight);
    SDL_RenderSetIntegerScale(sdl_->renderer.get(), SDL_TRUE);
    // RGB888 is SDL's name for 0x00RRGGBB words, the panel's own layout.
    sdl_->texture = TexturePtr(
        checked(SDL_CreateTexture(sdl_->renderer.get(), SDL_PIXELFORMAT_RGB888,
                                  SDL_TEXTUREACCESS_STREAMING, kPanelWidth, kPanelHeight),
                "cannot draw in the simulator's window"));
    // Black becomes the clear colour, and present(nullptr) shows a black panel until the first
    // frame arrives.
    SDL_SetRenderDrawColor(sdl_->renderer.get(), 0, 0, 0, 255);
    present(nullptr);
}

Window::~Window() = default;

void Window::showReport(const std::string& title, const std::string& text) {
    // SDL's X11 message box neither wraps nor scrolls, and draws its first
    // line partly above the box: long lines are wrapped at spaces, and a
    // blank first line keeps the report's own first line whole.
    std::string shown = "\n";
    // Each line is taken up to the next '\n'; a trailing newline ends the loop without adding an
    // empty line.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (line.size() > kReportColumns) {
            // Searches for the last space at or before column 100; with none, or only one at 0,
            // the line is cut at column 100. Example: a 150-character line with its last early
            // space at 90 gives 90 characters, then "    " plus the remaining 59.
            size_t cut = line.rfind(' ', kReportColumns);
            if (cut == std::string::npos || cut == 0)
                cut = kReportColumns;
            shown += line.substr(0, cut) + "\n";
            line = "    " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
        }
        shown += line + "\n";
        start = end + 1;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), shown.c_str(),
                             sdl_->window.get());
}

void Window::present(const uint32_t* pixels) {
    SDL_Renderer* r = sdl_->renderer.get();
    // The texture rows are kPanelWidth words of 4 bytes each.
    if (pixels)
        SDL_UpdateTexture(sdl_->texture.get(), nullptr, pixels, kPanelWidth * 4);
    SDL_RenderClear(r);
    // Without pixels, the panel is only cleared to black.
    if (pixels)
        SDL_RenderCopy(r, sdl_->texture.get(), nullptr, nullptr);
    SDL_RenderPresent(r);
}

void Window::setStatus(const std::string& status) {
    // An unchanged status makes no SDL call, so callers may set it on every frame.
    if (status == status_)
        return;
    status_ = status;
    const std::string title = status.empty() ? title_ : title_ + " - " + status;
    SDL_SetWindowTitle(sdl_->window.get(), title.c_str());
}

WindowRequests Window::takeRequests() {
    // Copy, then reset, so that each request is handed over only once.
    const WindowRequests taken = requests_;
    requests_ = {};
    return taken;
}

bool Window::handleHotkey(SDL_Keycode key, bool down) {
    switch (key) {
    case SDLK_F5:
    case SDLK_PAUSE:
        // A press flips the flag and a release leaves it, so two presses before the next
        // takeRequests cancel out.
        requests_.pauseToggled = requests_.pauseToggled != down;
        return true;
    case SDLK_F6:
        // Set by a press and kept until taken; the release does not clear it.
        requests_.stepFrame = requests_.stepFrame || down;
        return true;
    case SDLK_F7:
        // Fast-forward follows the key: it is on while the key is held.
        fastForward_ = down;
        return true;
    case SDLK_F9:
        requests_.screenshot = requests_.screenshot || down;
        return true;
    case SDLK_F11:
        // Only the press toggles desktop fullscreen; the release is still consumed.
        if (down) {
            SDL_Window* w = sdl_->window.get();
            const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return true;
    default:
        // false lets the key reach keys_ as ordinary input.
        return false;
    }
}

void Window::handleClose() {
    // The first close only latches quit; a close after that also requests a stop.
    if (quitLatched_)
        stopRequested_ = true;
    quitLatched_ = true;
}

void Window::waitForEvents(int milliseconds) {
    // The event stays queued for poll to read.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

InputState Window::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Left Ctrl is tracked on both press and release before any other handling.
            if (e.key.keysym.sym == SDLK_LCTRL)
                leftCtrl_ = down;
            // Ctrl+Q on press stops and releases every key, and the Q itself is not passed on.
            if (down && e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) {
                stopRequested_ = true;
                keys_.releaseAll();
                break;
            }
            // Auto-repeat events skip the hotkeys and reach keys_ like any other key.
            if (e.key.repeat == 0 && handleHotkey(e.key.keysym.sym, down))
                break;
            keys_.handle(e.key.keysym.sym, down);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                handleClose();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // After focus is lost, no key, touch, fast-forward or left Ctrl stays held.
                keys_.releaseAll();
                finger_.release();
                fastForward_ = false;
                leftCtrl_ = false;
            }
            break;
        // The renderer's logical size has turned these into panel pixels.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                finger_.press(e.button.x, e.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                finger_.release();
            break;
        case SDL_MOUSEMOTION:
            finger_.move(e.motion.x, e.motion.y);
            break;
        default:
            // SDL_QUIT only repeats the close of our one window.
            break;
        }
    }
    InputState state = keys_.state();
    // quitLatched_ is never cleared here, so every poll after the first close reports quit.
    state.quit = state.quit || quitLatched_;
    state.touch = finger_.touch();
    return state;
}

} // namespace vandro::frontend
