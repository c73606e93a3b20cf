/*
 * Drives the ball module through fake media on a 320x240 screen, covering centring and reset, the
 * clock-based start direction, the start delay, speed rises, wall reflection, paddle contact,
 * bounce sounds and the choice of winner. The fixture registers a member chunk in the fake's
 * ledger as "chunk:bounce", so every play of it is recorded under that label and counted by
 * bounces(). Each parameterised suite is named and printed by the name field of its case, through
 * CaseName and TROMBLE_PRINT_CASE.
 */
#include "ball.h"
#include "fake_media.h"
#include "graphics.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// This paddle geometry is passed to every ballUpdate. A width of 15 at offset 5 puts the left
// paddle at x 5..20.
const int32_t paddleWidth = 15;
const int32_t paddleHeight = 50;
const int32_t paddleOffset = 5;
// Paddles as tall as the field: the ball can never leave it.
const int32_t wallHeight = 240;

// The ball is value-initialised, so preStartTimer is zero and the ball moves on its first update.
// nextSpeedTimer at 600 keeps the speed fixed through short tests.
Ball movingBall(int32_t x, int32_t y, int32_t dirX, int32_t dirY, int32_t speed = 3) {
    Ball b{};
    b.x = x;
    b.y = y;
    b.size = 10;
    b.speed = speed;
    b.nextSpeedTimer = 600;
    b.dirX = dirX;
    b.dirY = dirY;
    return b;
}

class BallTest : public testing::Test {
  protected:
    void SetUp() override {
        // The screen is freed in TearDown, so the ledger does not carry it into the next test.
        screen = SDL_SetVideoMode(320, 240, 32, 0);
        // The chunk is a member, not something the fake allocated, so it is added here and removed
        // in TearDown by hand.
        media.ledger.add(&chunk, "chunk:bounce");
    }
    void TearDown() override {
        media.ledger.remove(&chunk);
        SDL_FreeSurface(screen);
        screen = nullptr;
    }
    // This must match the call string the fake records: channel -1, the chunk's label, 0 loops and
    // -1 ticks.
    int bounces() const { return media.count("Mix_PlayChannelTimed -1 chunk:bounce 0 -1"); }
    // Paddles far from the ball's rows unless a test says otherwise.
    void update(Ball& b, int32_t p1 = 190, int32_t p2 = 190, int32_t height = paddleHeight) {
        ballUpdate(&b, p1, p2, paddleWidth, height, paddleOffset);
    }

    // media is declared before chunk. Every fake SDL call goes through FakeMedia::current, which
    // asserts that one exists.
    fake::FakeMedia media;
    Mix_Chunk chunk{};
};

struct DirectionCase {
    const char* name;
    Uint32 ticks;
    int32_t dirX;
    int32_t dirY;
};

TROMBLE_PRINT_CASE(DirectionCase)

class BallDirections : public BallTest, public testing::WithParamInterface<DirectionCase> {};

// The start direction depends only on the tick value. A copy reset under the same clock reading
// must therefore start the same way.
TEST_P(BallDirections, ComeFromTheClock) {
    media.clock.set(GetParam().ticks);
    Ball b{};
    ballInit(&b);
    EXPECT_EQ(b.dirX, GetParam().dirX);
    EXPECT_EQ(b.dirY, GetParam().dirY);
    Ball again = b;
    ballReset(&again);
    EXPECT_EQ(again.dirX, b.dirX) << "two resets in one millisecond start alike";
    EXPECT_EQ(again.dirY, b.dirY);
}

INSTANTIATE_TEST_SUITE_P(Ball, BallDirections,
                         testing::Values(DirectionCase{"Tick0GoesLeftDown", 0, -1, 1},
                                         DirectionCase{"Tick1GoesRightDown", 1, 1, 1},
                                         DirectionCase{"Tick2GoesRightUp", 2, 1, -1},
                                         DirectionCase{"Tick3GoesLeftUp", 3, -1, -1},
                                         DirectionCase{"LastTickGoesRightDown", 0xFFFFFFFFu, 1, 1}),
                         CaseName());

// Reset centres the 10-pixel ball: (320 - 10) / 2 = 155 and (240 - 10) / 2 = 115. It restores
// speed and both timers but keeps size, colour and sound.
TEST_F(BallTest, InitCentresAWhiteBallAndResetKeepsItsLooks) {
    Ball b{};
    ballSetSound(&b, &chunk);
    ballInit(&b);
    EXPECT_EQ(b.size, 10);
    EXPECT_EQ(static_cast<uint32_t>(b.color), 0xFFFFFFu);
    EXPECT_EQ(b.sound, &chunk);
    b.x = 3;
    b.speed = 9;
    b.preStartTimer = 0;
    b.nextSpeedTimer = 7;
    ballReset(&b);
    EXPECT_EQ(b.x, 155);
    EXPECT_EQ(b.y, 115);
    EXPECT_EQ(b.speed, 3);
    EXPECT_EQ(b.preStartTimer, 180);
    EXPECT_EQ(b.nextSpeedTimer, 600);
    EXPECT_EQ(b.size, 10);
    EXPECT_EQ(b.sound, &chunk);
}

TEST_F(BallTest, WaitsAtTheCentreFor180StepsThenMoves) {
    Ball b{};
    ballInit(&b);
    // The first 180 updates only count down the start wait. The 181st moves the ball by speed 3
    // along each axis.
    for (int i = 0; i < 180; i++) {
        update(b);
    }
    EXPECT_EQ(b.x, 155);
    EXPECT_EQ(b.y, 115);
    update(b);
    EXPECT_EQ(b.x, 155 + 3 * b.dirX);
    EXPECT_EQ(b.y, 115 + 3 * b.dirY);
}

// Field-high paddles keep the ball in play, so the 180 waiting steps plus 600 moving steps run
// without a reset.
TEST_F(BallTest, SpeedRisesOnThe601stMovingStepAndEvery601After) {
    Ball b{};
    ballInit(&b);
    for (int i = 0; i < 180 + 600; i++) {
        update(b, 0, 0, wallHeight);
    }
    EXPECT_EQ(b.speed, 3);
    b.x = 150; // clear of both paddles for the next step
    update(b, 0, 0, wallHeight);
    EXPECT_EQ(b.speed, 4);
    EXPECT_EQ(b.x, 150 + 4 * b.dirX) << "the new speed counts in the step it rises";
    for (int i = 0; i < 600; i++) {
        update(b, 0, 0, wallHeight);
    }
    EXPECT_EQ(b.speed, 4);
    update(b, 0, 0, wallHeight);
    EXPECT_EQ(b.speed, 5);
}

struct WallCase {
    const char* name;
    int32_t y;
    int32_t dirY;
    int32_t endY;
    int32_t endDirY;
};

TROMBLE_PRINT_CASE(WallCase)

class BallWalls : public BallTest, public testing::WithParamInterface<WallCase> {};

TEST_P(BallWalls, TurnAtTopAndBottomEdge) {
    // At x 150 the ball is far from both paddles, so only the walls act. For example, y 1 minus 3
    // is -2, which is reflected to 2 with dirY turned to 1. At the bottom, 229 + 3 + 10 is 242,
    // which is 2 past 240, so the ball lands at 228.
    Ball b = movingBall(150, GetParam().y, 1, GetParam().dirY);
    update(b);
    EXPECT_EQ(b.y, GetParam().endY);
    EXPECT_EQ(b.dirY, GetParam().endDirY);
}

INSTANTIATE_TEST_SUITE_P(Ball, BallWalls,
                         testing::Values(WallCase{"ReachesTopAndTurns", 3, -1, 0, 1},
                                         WallCase{"PastTopIsReflected", 1, -1, 2, 1},
                                         WallCase{"ReachesBottomAndTurns", 227, 1, 230, -1},
                                         WallCase{"PastBottomIsReflected", 229, 1, 228, -1},
                                         WallCase{"MidFieldGoesOn", 100, -1, 97, -1}),
                         CaseName());

// Over 5000 steps the ball's extent, tracked from y to y + size, must stay within 0..240, and no
// player may win.
TEST_F(BallTest, StaysWithinTheFieldForAllTime) {
    Ball b{};
    ballInit(&b);
    int32_t top = 240;
    int32_t bottom = 0;
    for (int i = 0; i < 5000; i++) {
        update(b, 0, 0, wallHeight);
        top = std::min(top, b.y);
        bottom = std::max(bottom, b.y + b.size);
    }
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 240);
    EXPECT_EQ(ballHasPlayerWon(&b), 0);
}

struct HitCase {
    const char* name;
    int32_t x;
    int32_t y;
    bool hits;
};

TROMBLE_PRINT_CASE(HitCase)

// The left paddle spans x 5..20 and y 100..150, the right one x 300..315.
const HitCase hitCases[] = {
    {"LeftEdgeTouchesLeftPaddle", 20, 120, true}, {"OnePixelRightOfLeftPaddle", 21, 120, false},
    {"BottomTouchesTop", 10, 90, true},           {"OnePixelAboveTop", 10, 89, false},
    {"TopTouchesBottom", 10, 150, true},          {"OnePixelBelowBottom", 10, 151, false},
    {"RightEdgeTouchesPaddle", -5, 120, true},    {"OnePixelLeftOfPaddle", -6, 120, false},
    {"CornerTouchesCorner", 20, 150, true},
};

class BallPaddleHit : public BallTest, public testing::WithParamInterface<HitCase> {};

// The 10-pixel ball counts edges that only touch. For example, x -5 spans -5..5 and meets the
// paddle's left edge at 5.
TEST_P(BallPaddleHit, CountsTouchingEdges) {
    Ball b = movingBall(GetParam().x, GetParam().y, -1, 1);
    EXPECT_EQ(ballCollidesWithPaddle(&b, 5, 100, 15, 50), GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(Ball, BallPaddleHit, testing::ValuesIn(hitCases), CaseName());

struct BounceCase {
    const char* name;
    Ball ball;
    int32_t player1Y;
    int32_t player2Y;
    int steps;
    int32_t dirX;
    int sounds;
};

TROMBLE_PRINT_CASE(BounceCase)

// Sub-steps: the ball moves, turns at walls, then tests the left paddle and,
// only if that missed, the right one.
const BounceCase bounceCases[] = {
    {"IntoLeftPaddle", movingBall(22, 120, -1, 1), 100, 0, 1, 1, 1},
    {"IntoRightPaddle", movingBall(288, 120, 1, -1), 0, 100, 1, -1, 1},
    {"AwayFromLeftPaddleIsSilent", movingBall(15, 120, 1, 1), 100, 0, 1, 1, 0},
    {"AwayFromRightPaddleIsSilent", movingBall(295, 120, -1, 1), 0, 100, 1, -1, 0},
    {"GrazingTopEdgeSoundsOnce", movingBall(15, 88, -1, 1), 100, 0, 4, 1, 1},
    {"MissingBothPaddles", movingBall(150, 20, 1, 1), 100, 100, 1, 1, 0},
};

class BallBounce : public BallTest, public testing::WithParamInterface<BounceCase> {};

// Overlap alone flips dirX and plays the sound only while dirX points into the paddle. A ball that
// is already leaving is left silent and unchanged.
TEST_P(BallBounce, PlaysTheSoundOnlyWhenHeadingIntoAPaddle) {
    Ball b = GetParam().ball;
    ballSetSound(&b, &chunk);
    for (int i = 0; i < GetParam().steps; i++) {
        update(b, GetParam().player1Y, GetParam().player2Y);
    }
    EXPECT_EQ(b.dirX, GetParam().dirX);
    EXPECT_EQ(bounces(), GetParam().sounds);
}

INSTANTIATE_TEST_SUITE_P(Ball, BallBounce, testing::ValuesIn(bounceCases), CaseName());

// With paddles that overlap each other, a left hit must not be undone by the
// right paddle in the same sub-step.
TEST_F(BallTest, RightPaddleIsNotTestedAfterALeftHit) {
    // With speed 1, width 20 and offset 150, the ball at x 150 lies within the left paddle while
    // it heads away from it. The left test leaves dirX at 1 silently, and skipping the right test
    // keeps that paddle from turning the ball back with a sound.
    Ball b = movingBall(150, 120, 1, 1, 1);
    ballSetSound(&b, &chunk);
    ballUpdate(&b, 100, 100, 20, 50, 150);
    EXPECT_EQ(b.dirX, 1);
    EXPECT_EQ(bounces(), 0);
}

struct WinCase {
    const char* name;
    int32_t x;
    int32_t winner;
};

TROMBLE_PRINT_CASE(WinCase)

class BallWinner : public BallTest, public testing::WithParamInterface<WinCase> {};

// The 10-pixel ball is out only once it passes an edge. x 0 and x 310 (right edge 320) are still
// in, while -1 and 311 decide for player 2 and player 1.
TEST_P(BallWinner, IsDecidedByTheSideTheBallLeft) {
    Ball b = movingBall(GetParam().x, 100, 1, 1);
    EXPECT_EQ(ballHasPlayerWon(&b), GetParam().winner);
}

INSTANTIATE_TEST_SUITE_P(Ball, BallWinner,
                         testing::Values(WinCase{"JustOutLeftPlayer2Wins", -1, 2},
                                         WinCase{"AtLeftEdgeNoWinner", 0, 0},
                                         WinCase{"MidFieldNoWinner", 155, 0},
                                         WinCase{"AtRightEdgeNoWinner", 310, 0},
                                         WinCase{"JustOutRightPlayer1Wins", 311, 1},
                                         WinCase{"FarOutLeftPlayer2Wins", -40, 2}),
                         CaseName());

} // namespace
