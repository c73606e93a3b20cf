/*
 * Checks Window on SDL's dummy video driver by pushing synthetic key and window events into SDL's
 * queue and reading what poll() makes of them: pad buttons as bits of InputState's status, a quit
 * request for the guest, hotkeys as WindowRequests, and a stop request for the simulator. The
 * fixture forces a driver with an override hint. One test clears the display variables instead, to
 * see that an invisible fallback driver is refused. keyMapHelp must name every button and hotkey.
 */
#include "vandro/frontend/error.h"
#include "vandro/frontend/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace vandro::frontend;

namespace {

// Hides an environment variable for the life of one test.
class ScopedUnsetEnv {
  public:
    // Only a variable that was set is saved and restored; one that was unset stays unset.
    explicit ScopedUnsetEnv(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            saved_ = value;
            unsetenv(name);
        }
    }
    ~ScopedUnsetEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Chooses SDL's video driver for one test, as SDL_VIDEODRIVER would.
class WindowTest : public ::testing::Test {
  protected:
    static void useDriver(const char* name) {
        // SDL_HINT_OVERRIDE priority wins over the SDL_VIDEODRIVER environment variable, so the
        // test's choice holds on any machine.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    }

    static void pushKey(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        // keysym.mod carries modifiers such as KMOD_LCTRL for the Ctrl+Q chord.
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    static bool fallsBackToAnInvisibleDriver() {
        // Lets SDL start video with its own choice of driver; a failed start counts as no
        // fallback. Video is shut down again so the Window under test starts it fresh.
        if (SDL_VideoInit(nullptr) != 0)
            return false;
        const std::string driver = SDL_GetCurrentVideoDriver();
        SDL_VideoQuit();
        return driver == "offscreen" || driver == "dummy";
    }

    static void pushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
};

} // namespace

TEST_F(WindowTest, PresentsFramesAndReadsKeysOnTheDummyDriver) {
    useDriver("dummy");
    Window window({"test", 2});
    std::vector<uint32_t> frame(320 * 240, 0x00336699);
    window.present(frame.data());

    pushKey(SDLK_UP, true);
    pushKey(SDLK_z, true);
    // Up is bit 20 and Z is bit 31. Releasing Z clears only its bit, and losing focus clears every
    // held key.
    EXPECT_EQ(window.poll(), (InputState{(1u << 20) | (1u << 31), false}));
    pushKey(SDLK_z, false);
    EXPECT_EQ(window.poll(), (InputState{1u << 20, false}));
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(window.poll(), InputState{});
    EXPECT_FALSE(window.stopRequested());
}

TEST_F(WindowTest, FirstCloseAsksTheGuestToQuitSecondStopsTheSimulator) {
    useDriver("dummy");
    Window window;
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // After one close, every poll reports quit, but the simulator keeps going until a second
    // close.
    EXPECT_TRUE(window.poll().quit);
    EXPECT_FALSE(window.stopRequested());
    EXPECT_TRUE(window.poll().quit); // the request stays
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    window.poll();
    EXPECT_TRUE(window.stopRequested());
}

TEST_F(WindowTest, CtrlQStopsTheSimulatorWithoutPressingL) {
    useDriver("dummy");
    Window window;
    pushKey(SDLK_q, true, KMOD_LCTRL);
    // Bit 17 must stay clear when Q comes with Left Ctrl held.
    EXPECT_FALSE(window.poll().status & (1u << 17));
    EXPECT_TRUE(window.stopRequested());
}

// Left Ctrl is A on the pad: the chord lets go of it, and the window says
// the Ctrl was held, so a recording can drop that A.
TEST_F(WindowTest, CtrlQLetsGoOfTheAItsCtrlPressed) {
    useDriver("dummy");
    Window window;
    pushKey(SDLK_LCTRL, true);
    // Left Ctrl alone sets bit 31. The chord clears it in the next poll, while leftCtrlHeld still
    // reports true.
    EXPECT_EQ(window.poll().status, 1u << 31);
    EXPECT_TRUE(window.leftCtrlHeld());
    pushKey(SDLK_q, true, KMOD_LCTRL);
    EXPECT_EQ(window.poll(), InputState{});
    EXPECT_TRUE(window.stopRequested());
    EXPECT_TRUE(window.leftCtrlHeld());
}

TEST_F(WindowTest, HotkeysAreRequestsToTheSimulatorNotPadKeys) {
    useDriver("dummy");
    Window window;
    const struct {
        const char* name;
        SDL_Keycode key;
        // A pointer to member lets one loop check a different request flag for each key.
        bool WindowRequests::*request;
    } cases[] = {
        {"F5 pauses", SDLK_F5, &WindowRequests::pauseToggled},
        {"Pause pauses", SDLK_PAUSE, &WindowRequests::pauseToggled},
        {"F6 steps a frame", SDLK_F6, &WindowRequests::stepFrame},
        {"F9 takes a screenshot", SDLK_F9, &WindowRequests::screenshot},
    };
    for (const auto& c : cases) {
        pushKey(c.key, true);
        pushKey(c.key, false);
        // Hotkeys set no pad bit. takeRequests reports each request once and then clears it.
        EXPECT_EQ(window.poll(), InputState{}) << c.name;
        const WindowRequests requests = window.takeRequests();
        EXPECT_TRUE(requests.*c.request) << c.name;
        EXPECT_FALSE(window.takeRequests().*c.request) << c.name << ": asked once";
    }
    pushKey(SDLK_F5, true);
    pushKey(SDLK_F5, false);
    pushKey(SDLK_F5, true);
    window.poll();
    // Pause is a toggle, so an even number of presses before the poll leaves no request.
    EXPECT_FALSE(window.takeRequests().pauseToggled) << "two presses cancel out";

    pushKey(SDLK_F7, true);
    window.poll();
    EXPECT_TRUE(window.fastForwardHeld());
    pushKey(SDLK_F7, false);
    window.poll();
    EXPECT_FALSE(window.fastForwardHeld());
    pushKey(SDLK_F7, true);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    window.poll();
    // F7 counts as held only while down, and losing focus lets go of it even without a key-up.
    EXPECT_FALSE(window.fastForwardHeld()) << "let go with the focus";
}

TEST_F(WindowTest, TheScaleIsClampedToTheScreen) {
    useDriver("dummy");
    // A scale of 16 is asked for; it must come down to what fits the usable bounds, but never
    // below 1. The max with the panel size allows a screen smaller than one panel.
    Window window({"test", 16});
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_GE(window.scale(), 1);
    EXPECT_LE(window.scale() * Window::kPanelWidth, std::max(usable.w, Window::kPanelWidth));
    EXPECT_LE(window.scale() * Window::kPanelHeight, std::max(usable.h, Window::kPanelHeight));
    EXPECT_LT(window.scale(), 16) << "the dummy screen is " << usable.w << "x" << usable.h;
}

TEST_F(WindowTest, NoDisplayIsAClearError) {
    useDriver("no-such-driver");
    try {
        Window window;
        ADD_FAILURE() << "opened a window without a display";
    } catch (const Error& e) {
        // rfind at position 0 checks that the message starts with the prefix. Afterwards SDL's
        // video must be shut down again.
        EXPECT_EQ(std::string(e.what()).rfind("cannot open the simulator's window: ", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(WindowTest, NoDisplayIsAnErrorRatherThanAnInvisibleWindow) {
    // With no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER and the hint reset, SDL chooses by
    // itself; the test only runs where that choice is offscreen or dummy.
    ScopedUnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!fallsBackToAnInvisibleDriver())
        GTEST_SKIP() << "this machine has a display device of its own";
    try {
        Window window;
        ADD_FAILURE() << "opened a window nobody can see";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("no display found"), std::string::npos) << e.what();
    }
}

TEST_F(WindowTest, HelpNamesEveryButton) {
    const std::string help = Window::keyMapHelp();
    // Every button's name and every hotkey must appear somewhere in the help text.
    for (const auto& b : allButtons())
        EXPECT_NE(help.find(std::string(b.name)), std::string::npos) << b.name;
    for (const char* key : {"F12", "Ctrl+Q", "F5", "F6", "F7", "F9", "F11"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
}
