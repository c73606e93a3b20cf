/*
 * Tests the game module through LoadedGame. Each test starts on the splash screen after loading
 * and sets module globals such as state, paused, paddle positions and the ball directly. It then
 * runs update steps, or calls gameDraw, gamePlayerScored or gameUnloadGame. Parameterised suites
 * cover the state table, scoring, paddle movement and the volume keys. Drawing and unloading tests
 * note the size of the call log first and compare only the calls added after that point.
 */
#include "game.h"
#include "game_fixture.h"
#include "main.h"
#include "vandro_sound.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Copies the logged calls from index from to the end, so a test sees only what one action added;
// from must not exceed calls.size().
std::vector<std::string> callsAfter(const std::vector<std::string>& calls, size_t from) {
    return std::vector<std::string>(calls.begin() + static_cast<long>(from), calls.end());
}

// One row of the state table: the starting state and pause flag, the controls pressed in a single
// step, and the state, pause flag and quit flag expected afterwards.
struct TransitionCase {
    const char* name;
    GameState from;
    bool pausedBefore;
    std::vector<Control> pressed;
    GameState to;
    bool pausedAfter;
    bool quitAfter;
};

TROMBLE_PRINT_CASE(TransitionCase)

const TransitionCase transitionCases[] = {
    {"SplashAStartsGame", STATE_SPLASH, false, {CONTROL_A}, STATE_GAME, false, false},
    {"SplashSelectQuits", STATE_SPLASH, false, {CONTROL_SELECT}, STATE_SPLASH, false, true},
    {"SplashSelectAndAQuitsAndStarts",
     STATE_SPLASH,
     false,
     {CONTROL_SELECT, CONTROL_A},
     STATE_GAME,
     false,
     true},
    {"SplashIgnoresStart", STATE_SPLASH, false, {CONTROL_START}, STATE_SPLASH, false, false},
    {"GameSelectBackToSplash", STATE_GAME, false, {CONTROL_SELECT}, STATE_SPLASH, false, false},
    {"GameSelectWhilePaused", STATE_GAME, true, {CONTROL_SELECT}, STATE_SPLASH, true, false},
    {"GameStartPauses", STATE_GAME, false, {CONTROL_START}, STATE_GAME, true, false},
    {"GameStartResumes", STATE_GAME, true, {CONTROL_START}, STATE_GAME, false, false},
    {"GameIgnoresA", STATE_GAME, false, {CONTROL_A}, STATE_GAME, false, false},
};

class GameTransition : public LoadedGame, public testing::WithParamInterface<TransitionCase> {};

TEST_P(GameTransition, FollowsTheStateTable) {
    const TransitionCase& c = GetParam();
    if (c.from == STATE_GAME) {
        startGame();
    }
    // Set after startGame, because starting a new game clears paused.
    paused = c.pausedBefore;
    step(c.pressed);
    // The empty step leaves the controls held with changed cleared, so a case passes only if the
    // transition fires once on the press; GameStartPauses would fail if a held START toggled the
    // pause again.
    step(); // still held: nothing more happens
    EXPECT_EQ(state, c.to);
    EXPECT_EQ(paused, c.pausedAfter);
    EXPECT_EQ(quit, c.quitAfter);
}

INSTANTIATE_TEST_SUITE_P(Game, GameTransition, testing::ValuesIn(transitionCases), CaseName());

TEST_F(LoadedGame, NewGameStartsAtZeroWithTheBallWaiting) {
    startGame();
    EXPECT_EQ(scoreText(), "0 | 0");
    EXPECT_EQ(player1Y, 95);
    EXPECT_EQ(player2Y, 95);
    EXPECT_EQ(ball.x, 155);
    // The timer counts down one per unpaused step, so the ball waits 180 steps before it moves.
    EXPECT_EQ(ball.preStartTimer, 180);
}

TEST_F(LoadedGame, PauseFreezesPaddlesAndBallButKeepsItsTimers) {
    startGame();
    for (int i = 0; i < 10; i++) {
        step();
    }
    // Ten unpaused steps take the pre-start timer from 180 down to 170.
    ASSERT_EQ(ball.preStartTimer, 170);
    // UP is pressed in the same step as START, yet player1Y stays 95, so the pause takes hold
    // before paddles move in that step.
    step({CONTROL_START, CONTROL_UP});
    release(CONTROL_START);
    for (int i = 0; i < 50; i++) {
        step();
    }
    EXPECT_TRUE(paused);
    EXPECT_EQ(ball.preStartTimer, 170);
    EXPECT_EQ(ball.nextSpeedTimer, 600);
    EXPECT_EQ(player1Y, 95);
    // UP is still held from the pausing step, so the step that resumes play both moves the paddle
    // 4 pixels (95 to 91) and counts the timer down from 170 to 169.
    step({CONTROL_START});
    EXPECT_FALSE(paused);
    EXPECT_EQ(ball.preStartTimer, 169);
    EXPECT_EQ(player1Y, 91);
}

TEST_F(LoadedGame, SplashAfterGameKeepsEverythingUntilTheNextNewGame) {
    startGame();
    player1Score = 3;
    player2Score = 2;
    player1Y = 40;
    paused = true;
    step({CONTROL_SELECT});
    release(CONTROL_SELECT);
    EXPECT_EQ(state, STATE_SPLASH);
    EXPECT_EQ(player1Score, 3);
    EXPECT_EQ(player1Y, 40);
    EXPECT_TRUE(paused);
    EXPECT_FALSE(quit);
    // A has been held since startGame; releasing it first makes the next press of A a change that
    // the splash screen reacts to.
    release(CONTROL_A);
    step({CONTROL_A});
    EXPECT_EQ(state, STATE_GAME);
    EXPECT_FALSE(paused);
    EXPECT_EQ(player1Score, 0);
    EXPECT_EQ(player2Score, 0);
    EXPECT_EQ(player1Y, 95);
    EXPECT_EQ(scoreText(), "0 | 0");
}

struct PointCase {
    const char* name;
    int32_t ballX;
    int32_t dirX;
    const char* score;
};

TROMBLE_PRINT_CASE(PointCase)

class GamePoint : public LoadedGame, public testing::WithParamInterface<PointCase> {};

TEST_P(GamePoint, FirstPointRendersTheScoreAndResetsTheBall) {
    startGame();
    // A zero timer lets the ball move in this very step.
    ball.preStartTimer = 0;
    // x 0 moving left or x 310 moving right leaves the field in one step: the left exit scores for
    // player 2 ("0 | 1"), the right one for player 1 ("1 | 0").
    ball.x = GetParam().ballX;
    ball.y = 10; // above both paddles
    ball.dirX = GetParam().dirX;
    step();
    EXPECT_EQ(scoreText(), GetParam().score);
    // After a point the ball is back at the values a new game gives it.
    EXPECT_EQ(ball.x, 155);
    EXPECT_EQ(ball.preStartTimer, 180);
    EXPECT_EQ(media.count("SDL_FreeSurface text:0 | 0"), 1) << "the old score text is released";
}

INSTANTIATE_TEST_SUITE_P(Game, GamePoint,
                         testing::Values(PointCase{"BallOutLeft", 0, -1, "0 | 1"},
                                         PointCase{"BallOutRight", 310, 1, "1 | 0"}),
                         CaseName());

TEST_F(LoadedGame, ScoreTooLongForItsBufferIsCutShort) {
    startGame();
    player1Score = 2000000000;
    player2Score = 1999999999;
    // This raises player 2 from 1999999999 to 2000000000, so the full text "2000000000 |
    // 2000000000" has 23 characters, and only its first 19 are kept.
    gamePlayerScored(2);
    EXPECT_EQ(scoreText(), "2000000000 | 200000");
}

TEST_F(LoadedGame, FailedScoreRenderingShowsNoScoreUntilTheNextPoint) {
    startGame();
    // Only the text "0 | 1" fails to render, so the point is still counted and the next one
    // renders as usual.
    media.failText("0 | 1");
    gamePlayerScored(2);
    EXPECT_EQ(textScore, nullptr);
    size_t from = media.calls().size();
    gameDraw();
    for (const std::string& call : callsAfter(media.calls(), from)) {
        // No call may start with SDL_UpperBlit, so a null score surface is skipped rather than
        // blitted.
        EXPECT_NE(call.rfind("SDL_UpperBlit", 0), 0u) << call;
    }
    gamePlayerScored(2);
    EXPECT_EQ(scoreText(), "0 | 2");
}

// Start Y for both paddles, the controls held for one step, and the expected Y of each paddle
// afterwards. UP and DOWN move player 1, X and B move player 2, 4 pixels a step, kept within 0 to
// 190: 188 + 4 is cut to 190.
struct PaddleCase {
    const char* name;
    int32_t start;
    std::vector<Control> held;
    int32_t player1;
    int32_t player2;
};

TROMBLE_PRINT_CASE(PaddleCase)

const PaddleCase paddleCases[] = {
    {"UpFromTwoStopsAtZero", 2, {CONTROL_UP}, 0, 2},
    {"DownFrom188StopsAt190", 188, {CONTROL_DOWN}, 190, 188},
    {"UpAndDownTogetherStay", 95, {CONTROL_UP, CONTROL_DOWN}, 95, 95},
    {"UpAndDownTogetherAtZeroStay", 0, {CONTROL_UP, CONTROL_DOWN}, 0, 0},
    {"XFromTwoStopsAtZero", 2, {CONTROL_X}, 2, 0},
    {"BFrom188StopsAt190", 188, {CONTROL_B}, 188, 190},
    {"BothPlayersAtOnce", 95, {CONTROL_UP, CONTROL_B}, 91, 99},
    {"OtherControlsDoNotMove", 95, {CONTROL_LEFT, CONTROL_RIGHT, CONTROL_Y}, 95, 95},
};

class GamePaddles : public LoadedGame, public testing::WithParamInterface<PaddleCase> {};

TEST_P(GamePaddles, MoveFourPixelsWithinTheField) {
    startGame();
    // Both paddles start alike, so each case also checks that the other player's paddle stays
    // where it was.
    player1Y = player2Y = GetParam().start;
    step(GetParam().held);
    EXPECT_EQ(player1Y, GetParam().player1);
    EXPECT_EQ(player2Y, GetParam().player2);
}

INSTANTIATE_TEST_SUITE_P(Game, GamePaddles, testing::ValuesIn(paddleCases), CaseName());

// applied lists every volume value handed on to the fake media during the two steps.
struct VolumeKeyCase {
    const char* name;
    bool inGame;
    std::vector<Control> pressed;
    std::vector<int> applied;
};

TROMBLE_PRINT_CASE(VolumeKeyCase)

const VolumeKeyCase volumeKeyCases[] = {
    {"LLowersOnSplash", false, {CONTROL_L}, {9}},
    {"RRaisesOnSplash", false, {CONTROL_R}, {11}},
    {"LAndRTogetherOnlyLower", false, {CONTROL_L, CONTROL_R}, {9}},
    {"RRaisesInGame", true, {CONTROL_R}, {11}},
    {"LAndRTogetherOnlyLowerInGame", true, {CONTROL_R, CONTROL_L}, {9}},
};

class GameVolumeKeys : public LoadedGame, public testing::WithParamInterface<VolumeKeyCase> {};

TEST_P(GameVolumeKeys, StepTheSystemVolumeOncePerPress) {
    if (GetParam().inGame) {
        startGame();
    }
    // Starting at 10 makes one lower give 9 and one raise give 11; with L and R in the same step
    // only the 9 is applied.
    vandroSoundVolume = 10;
    // Volumes applied while loading are dropped, so only this test's steps are compared.
    media.appliedVolumes.clear();
    step(GetParam().pressed);
    step(); // held: no repeat
    EXPECT_EQ(media.appliedVolumes, GetParam().applied);
}

INSTANTIATE_TEST_SUITE_P(Game, GameVolumeKeys, testing::ValuesIn(volumeKeyCases), CaseName());

TEST_F(LoadedGame, PausedVolumeKeysStillWork) {
    startGame();
    paused = true;
    vandroSoundVolume = 10;
    // Pausing stops the game but not the volume keys: R still raises 10 to 11.
    step({CONTROL_R});
    EXPECT_EQ(vandroSoundGetVolume(), 11);
}

TEST_F(LoadedGame, SplashIsDrawnOverThePreviousFrameWithCentredTexts) {
    size_t from = media.calls().size();
    gameDraw();
    // The splash has no fill before its image, so it is blitted over whatever the previous frame
    // left, followed by three texts and a flip.
    EXPECT_EQ(callsAfter(media.calls(), from),
              (std::vector<std::string>{
                  "SDL_UpperBlit converted image:splash.png screen 0 0",
                  "SDL_UpperBlit text:Simple Tromble Sample screen 13 30",
                  "SDL_UpperBlit text:for Vandro-SDK screen 111 80",
                  "SDL_UpperBlit text:Press A to start screen 104 200",
                  "SDL_Flip screen",
              }));
}

TEST_F(LoadedGame, GameScreenDrawsScorePaddlesBallAndPauseInOrder) {
    startGame();
    // 190 is the lowest paddle position; its 50-pixel rectangle then ends at row 240, the screen
    // height main sets.
    player2Y = 190;
    paused = true;
    size_t from = media.calls().size();
    gameDraw();
    // Order is clear to black, score at (125, 5), paddle 1 at x 5, paddle 2 at x 300 (both 15 by
    // 50), the 10 by 10 ball, the pause text and the flip.
    EXPECT_EQ(callsAfter(media.calls(), from),
              (std::vector<std::string>{
                  "SDL_FillRect screen all 000000",
                  "SDL_UpperBlit text:0 | 0 screen 125 5",
                  "SDL_FillRect screen 5 95 15 50 ffffff",
                  "SDL_FillRect screen 300 190 15 50 ffffff",
                  "SDL_FillRect screen 155 115 10 10 ffffff",
                  "SDL_UpperBlit text:*** PAUSED *** screen 111 90",
                  "SDL_Flip screen",
              }));
}

TEST_F(LoadedGame, LoadingStartsTheMusicAtHalfVolumeLooping) {
    EXPECT_EQ(state, STATE_SPLASH);
    EXPECT_EQ(media.count("Mix_VolumeMusic 64"), 1);
    EXPECT_EQ(media.count("Mix_PlayMusic music:music.ogg -1"), 1);
    EXPECT_EQ(media.count("SDL_RWFromFile bounce.wav rb"), 1);
    // A last argument of 1 to Mix_LoadWAV_RW tells SDL_mixer to close the file stream itself once
    // the sound is read.
    EXPECT_EQ(media.count("Mix_LoadWAV_RW file:bounce.wav 1"), 1);
    EXPECT_EQ(ball.sound, soundBounce);
}

TEST_F(LoadedGame, UnloadingHaltsSoundBeforeReleasingIt) {
    startGame();
    size_t from = media.calls().size();
    gameUnloadGame();
    std::vector<std::string> calls = callsAfter(media.calls(), from);
    // Gives the position of a call in the list, or the list size when it is absent, so a missing
    // call counts as coming last.
    auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(at("Mix_HaltMusic"), at("Mix_FreeMusic music:music.ogg"));
    EXPECT_LT(at("Mix_HaltChannel -1"), at("Mix_FreeChunk chunk:bounce.wav"));
    // Only the screen surface is still live; cleanup in TearDown releases it.
    EXPECT_EQ(media.ledger.live(), std::vector<std::string>{"screen"});
    // The references are not cleared, so TearDown must not unload again.
    gameLoadGame();
}

} // namespace
