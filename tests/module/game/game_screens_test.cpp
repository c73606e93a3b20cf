// The game module on the simulated console, seen through its screenshots:
// the splash, a new game, the paddles, the ball, scoring, pause and the way
// back to the splash and out.
#include "game_module_fixture.h"

#include <cstdlib>
#include <ostream>
#include <string>

namespace game_e2e {
namespace {

constexpr double kFrame = 1.0 / 60;

class GameScreens : public GameModuleTest {};

// How far the ball has gone from the centre along its diagonal, or -1 when
// it is not on a diagonal through the centre.
int diagonalDistance(const Box& ball) {
    const int dx = std::abs(ball.x - kBallAtCentre.x);
    const int dy = std::abs(ball.y - kBallAtCentre.y);
    return dx == dy ? dx : -1;
}

TEST_F(GameScreens, SplashShowsThePictureWithItsThreeTexts) {
    SimRun s = sim();
    s.until(1.0).screenshot(kPressA, "splash.png");
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);
    expectFrame(r, "splash.png", screens().splash());
}

TEST_F(GameScreens, AStartsAGameAtZeroToZeroWithPaddlesAndBallAtRest) {
    SimRun s = sim();
    s.input(InputPlan().press(kPressA, "A")).until(1.5).screenshot(1.0, "game.png");
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);
    expectFrame(r, "game.png", screens().game({}));
}

// Paddle tops in screenshots taken one panel refresh apart.
struct PaddleTrack {
    std::vector<int> left, right;
};

PaddleTrack trackPaddles(const SimResult& r, const std::string& prefix, int count) {
    PaddleTrack track;
    for (int i = 0; i < count; ++i) {
        const Scene scene = findScene(Frame::load(r.file(prefix + std::to_string(i) + ".png")));
        track.left.push_back(scene.left ? scene.left->y : -1);
        track.right.push_back(scene.right ? scene.right->y : -1);
    }
    return track;
}

// Every step that a button is held moves its paddle by 4 pixels, and the
// game draws after its steps: whatever refresh a screenshot catches, the
// paddle is a whole number of steps along, and never goes back.
void expectFourPixelSteps(const std::vector<int>& track, int from, int direction,
                          const std::string& which) {
    for (size_t i = 0; i < track.size(); ++i) {
        const int moved = (track[i] - from) * direction;
        EXPECT_EQ(moved % 4, 0) << which << " at refresh " << i << ": " << track[i];
        if (i > 0) {
            EXPECT_GE((track[i] - track[i - 1]) * direction, 0) << which << " at refresh " << i;
        }
    }
}

TEST_F(GameScreens, PaddlesMoveFourPixelsAStepAndStopAtTheirEnds) {
    // UP and B move the two paddles apart, DOWN and X together; each pair is
    // held for 0.2 s, then long enough to reach the ends. All of it happens
    // while the ball waits at the centre.
    struct Phase {
        const char* buttons;
        double brief, longFrom, longTo, endShot;
        int leftFrom, rightFrom, leftDirection, rightDirection, leftEnd, rightEnd;
    };
    const Phase phases[] = {
        {"UP B", 0.8, 1.2, 1.85, 1.95, kPaddleStart, kPaddleStart, -1, +1, 0, kPaddleLowest},
        {"DOWN X", 2.0, 2.4, 3.2, 3.3, 0, kPaddleLowest, +1, -1, kPaddleLowest, 0},
    };
    const double briefHold = 0.2;
    const int refreshes = 18; // the brief hold and a little after
    InputPlan plan;
    plan.press(kPressA, "A");
    SimRun s = sim();
    for (size_t p = 0; p < std::size(phases); ++p) {
        const Phase& phase = phases[p];
        plan.press(phase.brief, phase.buttons, briefHold);
        plan.press(phase.longFrom, phase.buttons, phase.longTo - phase.longFrom);
        for (int i = 0; i < refreshes; ++i)
            s.screenshot(phase.brief + (i - 2) * kFrame,
                         "brief" + std::to_string(p) + "-" + std::to_string(i) + ".png");
        s.screenshot(phase.endShot, "end" + std::to_string(p) + ".png");
    }
    s.input(plan).until(3.45);
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);

    for (size_t p = 0; p < std::size(phases); ++p) {
        const Phase& phase = phases[p];
        SCOPED_TRACE(phase.buttons);
        const PaddleTrack track = trackPaddles(r, "brief" + std::to_string(p) + "-", refreshes);
        EXPECT_EQ(track.left.front(), phase.leftFrom);
        EXPECT_EQ(track.right.front(), phase.rightFrom);
        expectFourPixelSteps(track.left, phase.leftFrom, phase.leftDirection, "left paddle");
        expectFourPixelSteps(track.right, phase.rightFrom, phase.rightDirection, "right paddle");
        // 0.2 s are 12 steps, give or take the step under way when the
        // button changed.
        const int leftSteps = (track.left.back() - phase.leftFrom) * phase.leftDirection / 4;
        const int rightSteps = (track.right.back() - phase.rightFrom) * phase.rightDirection / 4;
        EXPECT_NEAR(leftSteps, 12, 1);
        EXPECT_EQ(rightSteps, leftSteps) << "both paddles were held for the same steps";

        const Scene end = findScene(shot(r, "end" + std::to_string(p) + ".png"));
        EXPECT_EQ(end.left, (Box{kLeftPaddleX, phase.leftEnd, kPaddleWidth, kPaddleHeight}));
        EXPECT_EQ(end.right, (Box{kRightPaddleX, phase.rightEnd, kPaddleWidth, kPaddleHeight}));
        EXPECT_EQ(end.ball, kBallAtCentre) << "the ball waits at the centre meanwhile";
    }
}

// The game keeps its 60 steps a second whatever the console's uptime: its
// millisecond clock wraps around 49.7 days after start-up (kernel tick
// 429,067,662), and a game may be under way then.
struct UptimeCase {
    const char* name;
    uint32_t tickStart;
};

void PrintTo(const UptimeCase& c, std::ostream* os) {
    *os << c.name;
}

class GameClock : public GameModuleTest, public testing::WithParamInterface<UptimeCase> {};

TEST_P(GameClock, PaddlesStepAndSelectQuitsAtAnyUptime) {
    // The clock wraps 1.3 s into the run, while UP and B are held.
    const double hold = 1.2, briefHold = 0.2;
    const int refreshes = 18;
    SimRun s = sim();
    s.option("--tick-start").option(std::to_string(GetParam().tickStart));
    s.input(InputPlan()
                .press(kPressA, "A")
                .press(hold, "UP B", briefHold)
                .press(1.7, "SELECT")
                .press(2.2, "SELECT"))
        .until(6.0);
    for (int i = 0; i < refreshes; ++i)
        s.screenshot(hold + (i - 2) * kFrame, "brief-" + std::to_string(i) + ".png");
    const SimResult r = run(s);

    const PaddleTrack track = trackPaddles(r, "brief-", refreshes);
    EXPECT_EQ(track.left.front(), kPaddleStart);
    expectFourPixelSteps(track.left, kPaddleStart, -1, "left paddle");
    expectFourPixelSteps(track.right, kPaddleStart, +1, "right paddle");
    EXPECT_NEAR((kPaddleStart - track.left.back()) / 4, 12, 1) << "steps in 0.2 s";
    EXPECT_EQ(r.status, 0) << "SELECT on the splash ends the run: " << describe(r);
    EXPECT_LT(r.report.integer("virtual_time_us"), 2'400'000) << "ends right after SELECT";
}

const UptimeCase uptimes[] = {
    {"ClockWrapsDuringTheGame", 429067662u - 130},
    {"SixtyDaysUp", 60u * 24 * 3600 * 100},
};

INSTANTIATE_TEST_SUITE_P(Uptime, GameClock, testing::ValuesIn(uptimes),
                         [](const testing::TestParamInfo<UptimeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GameScreens, BallWaitsThreeSecondsAtTheCentreThenMovesDiagonally) {
    SimRun s = sim();
    s.input(InputPlan().press(kPressA, "A")).until(3.8);
    s.screenshot(1.0, "early.png").screenshot(kPressA + 2.9, "late.png");
    s.screenshot(3.7, "moving1.png").screenshot(3.75, "moving2.png");
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);

    for (const char* name : {"early.png", "late.png"})
        EXPECT_EQ(findScene(shot(r, name)).ball, kBallAtCentre) << name;
    const Scene first = findScene(shot(r, "moving1.png"));
    const Scene second = findScene(shot(r, "moving2.png"));
    ASSERT_TRUE(first.ball && second.ball);
    const int d1 = diagonalDistance(*first.ball);
    const int d2 = diagonalDistance(*second.ball);
    EXPECT_GT(d1, 0) << "off the diagonal or not moving: " << first.ball->x << "," << first.ball->y;
    EXPECT_GT(d2, d1) << second.ball->x << "," << second.ball->y;
    EXPECT_EQ(second.ball->x > kBallAtCentre.x, first.ball->x > kBallAtCentre.x);
    EXPECT_EQ(second.ball->y > kBallAtCentre.y, first.ball->y > kBallAtCentre.y);
    // 3 pixels a step, 3 steps between the two screenshots.
    EXPECT_NEAR(d2 - d1, 9, 3);
    // Moving at 180 pixels a second, it set off 3 s after the game started.
    const double setOff = 3.7 - d1 / 180.0;
    // (A step's worth either way: the ball moves in steps, 3 pixels at once.)
    EXPECT_GE(setOff, kPressA + 3.0 - 0.03);
    EXPECT_LE(setOff, kPressA + 3.0 + 0.07);
}

TEST_F(GameScreens, AMissedBallScoresForTheOtherPlayer) {
    // Paddles at rest at 95 never meet the first ball: it reaches their
    // columns at y 20 or 210.
    SimRun s = sim();
    s.input(InputPlan().press(kPressA, "A")).until(5.2);
    s.screenshot(3.7, "moving.png").screenshot(5.0, "scored.png");
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);

    const Scene moving = findScene(shot(r, "moving.png"));
    ASSERT_TRUE(moving.ball);
    GameScreen before;
    before.ball = *moving.ball;
    expectFrame(r, "moving.png", screens().game(before));

    // Out at the left is player 2's point, out at the right player 1's; the
    // ball then waits at the centre again.
    const bool leftwards = moving.ball->x < kBallAtCentre.x;
    GameScreen after;
    after.score = leftwards ? "0 | 1" : "1 | 0";
    expectFrame(r, "scored.png", screens().game(after));
}

TEST_F(GameScreens, StartPausesEverythingAndResumes) {
    // Paused while the ball is on its way, clear of the pause text; UP is
    // held during the pause and released before it ends.
    SimRun s = sim();
    s.input(InputPlan()
                .press(kPressA, "A")
                .press(3.8, "START")
                .press(4.0, "UP", 0.3)
                .press(4.6, "START"))
        .until(5.0);
    s.screenshot(3.95, "paused1.png").screenshot(4.4, "paused2.png");
    s.screenshot(4.9, "resumed.png");
    const SimResult r = run(s);
    ASSERT_EQ(r.status, kStill) << describe(r);

    const Scene paused = findScene(shot(r, "paused1.png"));
    ASSERT_TRUE(paused.ball);
    const int d = diagonalDistance(*paused.ball);
    EXPECT_GT(d, 0) << "the ball had set off before the pause";
    GameScreen screen;
    screen.ball = *paused.ball;
    screen.paused = true;
    expectFrame(r, "paused1.png", screens().game(screen));
    expectFrame(r, "paused2.png", screens().game(screen)); // nothing moved, UP neither

    const Scene resumed = findScene(shot(r, "resumed.png"));
    ASSERT_TRUE(resumed.ball);
    EXPECT_EQ(resumed.ball->x > kBallAtCentre.x, paused.ball->x > kBallAtCentre.x);
    EXPECT_NEAR(diagonalDistance(*resumed.ball) - d, 0.3 * 180, 10) << "moving on from where it was";
    screen.ball = *resumed.ball;
    screen.paused = false;
    expectFrame(r, "resumed.png", screens().game(screen));
}

TEST_F(GameScreens, SelectReturnsToTheSplashAndSelectThereEndsTheRunCleanly) {
    // The system's quit request during the game is ignored.
    SimRun s = sim();
    s.input(InputPlan()
                .press(kPressA, "A")
                .press(1.0, "QUIT", 0.2)
                .press(1.5, "SELECT")
                .press(2.5, "SELECT"))
        .until(10.0);
    s.screenshot(1.4, "game.png").screenshot(2.0, "splash.png");
    const SimResult r = run(s);
    ASSERT_EQ(r.status, 0) << describe(r);

    expectFrame(r, "game.png", screens().game({}));
    expectFrame(r, "splash.png", screens().splash());
    EXPECT_EQ(r.report.text("exit_reason"), "returned");
    EXPECT_EQ(r.report.integer("result"), 0);
    EXPECT_LT(r.report.integer("virtual_time_us"), 2'700'000) << "ends right after SELECT";
    EXPECT_EQ(r.report.integer("tasks_alive"), 0) << "the sound engine's tasks outlived the run";
    EXPECT_EQ(r.report.integer("heap_blocks_held"), 0) << "firmware memory left held";
    // Nor does the port keep anything past SDL_Quit for the runtime to free.
    EXPECT_FALSE(r.report.has("leaked_blocks")) << r.log;
}

} // namespace
} // namespace game_e2e
