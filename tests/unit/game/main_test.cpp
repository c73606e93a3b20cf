/*
 * Runs the real trombleMain against the fake media, through MainFixture. Each test first scripts
 * the fake: millisecond costs for chosen calls, key and quit events due at given steps, failing
 * calls, and missing or corrupt files. It then runs main and checks the logged calls, the timeline
 * of steps, flips and 1 ms delays, the init flags, and that nothing is left live. Suites cover the
 * fixed-rate loop, start-up and its undoing on failure, key mapping and bad assets.
 */
#include "controls.h"
#include "game.h"
#include "game_fixture.h"
#include "graphics.h"
#include "main.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using fake::FakeMedia;

// Joins times copies of entry with single spaces: three copies of "step" give "step step step",
// and zero give "".
std::string repeat(const std::string& entry, int times) {
    std::string joined;
    for (int i = 0; i < times; i++) {
        joined += joined.empty() ? entry : " " + entry;
    }
    return joined;
}

// Escape maps to SELECT; on the splash screen that ends the run after the step given.
void pressSelect(FakeMedia& media, int step) {
    media.events.key(step, SDL_KEYDOWN, SDLK_ESCAPE);
}

// script prepares the fake media before main runs; timeline is what media.timeline() must read
// afterwards.
struct LoopCase {
    const char* name;
    std::function<void(FakeMedia&)> script;
    std::string timeline;
};

TROMBLE_PRINT_CASE(LoopCase)

// Time passes only where a test gives a call a cost: loading (IMG_Load),
// drawing (SDL_Flip) and the 1 ms pauses.
const LoopCase loopCases[] = {
    {"PausesWithoutDrawingUntilTheFirstStep", [](FakeMedia& m) { pressSelect(m, 1); },
     repeat("delay 1", 17) + " step flip"},
    {"LoadingTimeCountsIntoTheFirstPass",
     [](FakeMedia& m) {
         // The costs are consumed one per call, so by the timeline the first flip adds 9 ms and
         // the second 2 ms.
         m.clock.cost("IMG_Load", {40});
         m.clock.cost("SDL_Flip", {9, 2});
         pressSelect(m, 3);
     },
     // 40 ms: two steps and about 6.67 ms kept: 9 more are not enough, 11 are.
     "step step flip flip step flip"},
    {"TicksWrapAround",
     [](FakeMedia& m) {
         // The clock starts 16 ms below the top of the 32-bit range, so the 40 ms of loading
         // carries it past the wrap; the timeline must still match the case that does not wrap.
         m.clock.set(0xFFFFFFF0u);
         m.clock.cost("IMG_Load", {40});
         m.clock.cost("SDL_Flip", {9, 2});
         pressSelect(m, 3);
     },
     "step step flip flip step flip"},
    {"ASecondRunsSixtySteps",
     [](FakeMedia& m) {
         // 1000 ms of loading makes 60 steps due at once, and they all run before the single flip;
         // the SELECT due at step 60 then ends the run.
         m.clock.cost("IMG_Load", {1000});
         pressSelect(m, 60);
     },
     repeat("step", 60) + " flip"},
    {"StepsDueAfterTheQuittingOneStillRun",
     [](FakeMedia& m) {
         // 40 ms makes two steps due; SELECT comes at step 1, yet step 2 still runs before the
         // last flip.
         m.clock.cost("IMG_Load", {40});
         pressSelect(m, 1);
     },
     "step step flip"},
    {"QuitRequestsAreIgnored",
     [](FakeMedia& m) {
         // Each pass costs exactly 17 ms, giving one step per flip; the SDL_QUIT events at steps 1
         // and 2 change nothing, and only SELECT at step 3 ends the run.
         m.clock.cost("IMG_Load", {17});
         m.clock.cost("SDL_Flip", {}, 17);
         m.events.other(1, SDL_QUIT);
         m.events.other(2, SDL_QUIT);
         pressSelect(m, 3);
     },
     "step flip step flip step flip"},
};

class MainLoop : public MainFixture, public testing::WithParamInterface<LoopCase> {};

TEST_P(MainLoop, RunsStepsByMeasuredTime) {
    GetParam().script(media);
    EXPECT_EQ(runMain(), 0);
    EXPECT_EQ(media.timeline(), GetParam().timeline);
    EXPECT_EQ(media.ledger.live(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Main, MainLoop, testing::ValuesIn(loopCases), CaseName());

TEST_F(MainFixture, StartsUpWithTheConsoleSettings) {
    pressSelect(media, 1);
    media.clock.cost("IMG_Load", {17});
    ASSERT_EQ(runMain(), 0);
    // The run logs at least these seven calls; the slice compares the start-up order only: SDL,
    // cursor, a 320 by 240 32-bit mode, then the font, image and mixer libraries.
    std::vector<std::string> startUp(media.calls().begin(), media.calls().begin() + 7);
    EXPECT_EQ(startUp, (std::vector<std::string>{
                           "SDL_Init 49",
                           "SDL_ShowCursor 0",
                           "SDL_SetVideoMode 320 240 32 0",
                           "TTF_Init",
                           "IMG_Init 2",
                           "Mix_Init 10",
                           "Mix_OpenAudio 44100 008010 2 1024",
                       }));
}

TEST_F(MainFixture, SelectOnSplashDrawsOnceMoreThenUnloadsAndShutsDown) {
    media.clock.cost("IMG_Load", {17});
    pressSelect(media, 1);
    ASSERT_EQ(runMain(), 0);
    const std::vector<std::string>& calls = media.calls();
    auto flip = std::find(calls.begin(), calls.end(), "SDL_Flip screen");
    // The flip and the two calls after it must exist, so the slice below stays in bounds.
    ASSERT_GE(calls.end() - flip, 3);
    std::vector<std::string> after(flip + 1, flip + 3);
    EXPECT_EQ(after, (std::vector<std::string>{"Mix_HaltMusic", "Mix_FreeMusic music:music.ogg"}));
    // Shutdown runs in the reverse of start-up order, ending with the screen surface and SDL_Quit.
    std::vector<std::string> shutdown(calls.end() - 6, calls.end());
    EXPECT_EQ(shutdown,
              (std::vector<std::string>{"Mix_CloseAudio", "Mix_Quit", "IMG_Quit", "TTF_Quit",
                                        "SDL_FreeSurface screen", "SDL_Quit"}));
}

TEST_F(MainFixture, SelectAndATogetherEndWithTheGameScreen) {
    media.clock.cost("IMG_Load", {17});
    pressSelect(media, 1);
    // Left Ctrl is A; with SELECT in the same step the run quits, but A has already started a
    // game, so the one final flip draws the game screen's black fill.
    media.events.key(1, SDL_KEYDOWN, SDLK_LCTRL);
    ASSERT_EQ(runMain(), 0);
    EXPECT_EQ(media.timeline(), "step flip");
    EXPECT_EQ(media.count("SDL_FillRect screen all 000000"), 1);
    EXPECT_EQ(state, STATE_GAME);
}

// One start-up call made to fail, the five init flags expected afterwards, and the exact calls
// expected after the failed one.
struct StartUpFailure {
    const char* name;
    std::function<void(FakeMedia&)> failure;
    std::vector<bool> flags; // SDL, TTF, IMG, MIX init, MIX open
    std::vector<std::string> shutdown;
};

TROMBLE_PRINT_CASE(StartUpFailure)

const StartUpFailure startUpFailures[] = {
    {"SDL_Init", [](FakeMedia& m) { m.fail("SDL_Init"); }, {false, false, false, false, false}, {}},
    {"SDL_SetVideoMode",
     [](FakeMedia& m) { m.fail("SDL_SetVideoMode"); },
     {true, false, false, false, false},
     {"SDL_Quit"}},
    {"TTF_Init",
     [](FakeMedia& m) { m.fail("TTF_Init"); },
     {true, false, false, false, false},
     {"SDL_FreeSurface screen", "SDL_Quit"}},
    {"IMG_Init",
     [](FakeMedia& m) { m.imgInitResult = -1; },
     {true, true, false, false, false},
     {"TTF_Quit", "SDL_FreeSurface screen", "SDL_Quit"}},
    {"Mix_Init",
     [](FakeMedia& m) { m.mixInitResult = -1; },
     {true, true, true, false, false},
     {"IMG_Quit", "TTF_Quit", "SDL_FreeSurface screen", "SDL_Quit"}},
    {"Mix_OpenAudio",
     [](FakeMedia& m) { m.fail("Mix_OpenAudio"); },
     {true, true, true, true, false},
     {"Mix_Quit", "IMG_Quit", "TTF_Quit", "SDL_FreeSurface screen", "SDL_Quit"}},
};

class MainStartUp : public MainFixture, public testing::WithParamInterface<StartUpFailure> {};

TEST_P(MainStartUp, FailureUndoesOnlyTheStepsThatSucceeded) {
    GetParam().failure(media);
    EXPECT_EQ(runMain(), 1);
    EXPECT_EQ((std::vector<bool>{SDLIsInit, TTFIsInit, IMGIsInit, MIXIsInit, MIXIsOpen}),
              GetParam().flags);
    const std::vector<std::string>& calls = media.calls();
    const std::string name = GetParam().name;
    // The case name is also the prefix of the logged call, so "IMG_Init" finds "IMG_Init 2".
    auto failed = std::find_if(calls.begin(), calls.end(), [&name](const std::string& call) {
        return call.rfind(name, 0) == 0;
    });
    ASSERT_NE(failed, calls.end());
    EXPECT_EQ(std::vector<std::string>(failed + 1, calls.end()), GetParam().shutdown);
    // An empty timeline means no step, flip or delay ever ran.
    EXPECT_EQ(media.timeline(), "");
    EXPECT_EQ(media.ledger.live(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Main, MainStartUp, testing::ValuesIn(startUpFailures), CaseName());

// A library without some of the requested formats still serves the others.
TEST_F(MainFixture, MissingDecodersAreAccepted) {
    // Fewer formats than were requested; unlike -1, these results let start-up go on.
    media.imgInitResult = 0;
    media.mixInitResult = 2;
    media.clock.cost("IMG_Load", {17});
    pressSelect(media, 1);
    EXPECT_EQ(runMain(), 0);
    EXPECT_TRUE(IMGIsInit && MIXIsInit && MIXIsOpen);
}

// A key pressed at step 1, and the control it should set.
struct KeyCase {
    const char* name;
    SDLKey key;
    int control; // -1: none
};

TROMBLE_PRINT_CASE(KeyCase)

const KeyCase keyCases[] = {
    {"Up", SDLK_UP, CONTROL_UP},
    {"Down", SDLK_DOWN, CONTROL_DOWN},
    {"Left", SDLK_LEFT, CONTROL_LEFT},
    {"Right", SDLK_RIGHT, CONTROL_RIGHT},
    {"LeftCtrl", SDLK_LCTRL, CONTROL_A},
    {"LeftAlt", SDLK_LALT, CONTROL_B},
    {"Space", SDLK_SPACE, CONTROL_X},
    {"LeftShift", SDLK_LSHIFT, CONTROL_Y},
    {"Return", SDLK_RETURN, CONTROL_START},
    {"Tab", SDLK_TAB, CONTROL_L},
    {"Backspace", SDLK_BACKSPACE, CONTROL_R},
    {"Pause", SDLK_PAUSE, CONTROL_POWER},
    {"RightCtrl", SDLK_RCTRL, -1},
    {"RightAlt", SDLK_RALT, -1},
    {"RightShift", SDLK_RSHIFT, -1},
    {"LetterA", SDLK_a, -1},
};

class MainKeys : public MainFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(MainKeys, MapToTheirControl) {
    media.clock.cost("IMG_Load", {17});
    media.clock.cost("SDL_Flip", {}, 17);
    media.events.key(1, SDL_KEYDOWN, GetParam().key);
    media.events.key(2, SDL_KEYDOWN, SDLK_ESCAPE);
    // A starts a game on the splash screen; its SELECT then leads back there.
    media.events.key(3, SDL_KEYUP, SDLK_ESCAPE);
    media.events.key(4, SDL_KEYDOWN, SDLK_ESCAPE);
    ASSERT_EQ(runMain(), 0);
    // Every control is checked: SELECT is held at the end, the mapped control stays pressed, and
    // for keys mapped to -1 only SELECT is.
    for (int c = 0; c < CONTROL_COUNT; c++) {
        bool expected = c == CONTROL_SELECT || c == GetParam().control;
        EXPECT_EQ(controlState[c].pressed, expected) << "control " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Main, MainKeys, testing::ValuesIn(keyCases), CaseName());

TEST_F(MainFixture, KeyUpReleasesTheControl) {
    media.clock.cost("IMG_Load", {17});
    media.clock.cost("SDL_Flip", {}, 17);
    media.events.key(1, SDL_KEYDOWN, SDLK_UP);
    // Released in the last step the run makes, so changed is still set when it is read.
    media.events.key(2, SDL_KEYUP, SDLK_UP);
    pressSelect(media, 2);
    ASSERT_EQ(runMain(), 0);
    EXPECT_FALSE(controlState[CONTROL_UP].pressed);
    EXPECT_TRUE(controlState[CONTROL_UP].changed);
}

// damage breaks one asset or call that loading needs; main must still return 0, with no steps or
// flips, nothing live and SDL_Quit once.
struct BadAsset {
    const char* name;
    std::function<void(FakeMedia&)> damage;
};

TROMBLE_PRINT_CASE(BadAsset)

const BadAsset badAssets[] = {
    {"SplashMissing", [](FakeMedia& m) { m.removeFile("splash.png"); }},
    {"SplashCorrupt", [](FakeMedia& m) { m.corruptFile("splash.png"); }},
    {"SplashNotConvertible", [](FakeMedia& m) { m.fail("SDL_DisplayFormat"); }},
    {"FontMissing", [](FakeMedia& m) { m.removeFile("Share-TechMono.ttf"); }},
    {"FontCorrupt", [](FakeMedia& m) { m.corruptFile("Share-TechMono.ttf"); }},
    {"BounceMissing", [](FakeMedia& m) { m.removeFile("bounce.wav"); }},
    {"BounceCorrupt", [](FakeMedia& m) { m.corruptFile("bounce.wav"); }},
    {"TitleUnrenderable", [](FakeMedia& m) { m.failText("Simple Tromble Sample"); }},
    {"PauseTextUnrenderable", [](FakeMedia& m) { m.failText("*** PAUSED ***"); }},
};

class MainBadAsset : public MainFixture, public testing::WithParamInterface<BadAsset> {};

TEST_P(MainBadAsset, EndsTheRunWithoutDrawingOrLeaking) {
    GetParam().damage(media);
    EXPECT_EQ(runMain(), 0);
    EXPECT_EQ(media.timeline(), "");
    EXPECT_EQ(media.count("SDL_Flip screen"), 0);
    EXPECT_EQ(media.ledger.live(), std::vector<std::string>{});
    EXPECT_EQ(media.count("SDL_Quit"), 1);
}

INSTANTIATE_TEST_SUITE_P(Main, MainBadAsset, testing::ValuesIn(badAssets), CaseName());

// Without music.ogg loading still succeeds: A at step 1 starts a game, SELECT at 5 returns to the
// splash, the release at 6 makes the SELECT at 7 a new press, and that one ends the run.
TEST_F(MainFixture, RunsWithoutMusic) {
    media.removeFile("music.ogg");
    media.clock.cost("IMG_Load", {17});
    media.clock.cost("SDL_Flip", {}, 17);
    media.events.key(1, SDL_KEYDOWN, SDLK_LCTRL);
    media.events.key(5, SDL_KEYDOWN, SDLK_ESCAPE);
    media.events.key(6, SDL_KEYUP, SDLK_ESCAPE);
    pressSelect(media, 7);
    EXPECT_EQ(runMain(), 0);
    // Every flip costs 17 ms, so each of the seven passes makes one step and one flip.
    EXPECT_EQ(media.count("SDL_Flip screen"), 7);
    EXPECT_EQ(media.count("Mix_PlayMusic music:music.ogg -1"), 0);
    EXPECT_EQ(media.count("Mix_HaltMusic"), 0);
    EXPECT_EQ(media.ledger.live(), std::vector<std::string>{});
}

} // namespace
