/*
 * Moves, bounces and scores the ball in a 320x240 field. ballInit needs the screen to exist, since
 * it maps the ball's colour to the screen's format; it then calls ballReset, which centres the
 * ball, restores the start speed and timers, and picks each direction from the clock. ballUpdate
 * first counts down the pre-start delay, then raises the speed on a timer, then moves the ball one
 * pixel at a time, bouncing off the walls and off the paddles the caller describes. After each
 * update the caller asks ballHasPlayerWon and resets the ball on a point.
 */
#include "ball.h"

#include "graphics.h"

static const int32_t fieldWidth = 320;
static const int32_t fieldHeight = 240;
static const int32_t startSpeed = 3;
static const int32_t preStartSteps = 180;
static const int32_t speedRiseSteps = 600;

// A linear step: multiply, add, and wrap at 2^32. directionFrom then reads bit 16 of the result,
// so each sign comes from a middle bit and not from the lowest one.
static uint32_t nextRandom(uint32_t s) {
    return s * 214013u + 2531011u;
}

static int32_t directionFrom(uint32_t s) {
    return (s & 0x10000u) != 0 ? 1 : -1;
}

void ballInit(Ball* ball) {
    ball->size = 10;
    ball->color = static_cast<int32_t>(SDL_MapRGB(screen->format, 255, 255, 255));
    ballReset(ball);
}

// The directions come from the clock: two resets within one millisecond
// start the same way.
void ballReset(Ball* ball) {
    ball->x = (fieldWidth - ball->size) / 2;
    ball->y = (fieldHeight - ball->size) / 2;
    ball->speed = startSpeed;
    ball->preStartTimer = preStartSteps;
    ball->nextSpeedTimer = speedRiseSteps;
    uint32_t s1 = nextRandom(SDL_GetTicks());
    uint32_t s2 = nextRandom(s1);
    ball->dirX = directionFrom(s1);
    ball->dirY = directionFrom(s2);
}

static void playBounce(const Ball* ball) {
    Mix_PlayChannelTimed(-1, ball->sound, 0, -1);
}

static void bounceOffWalls(Ball* ball) {
    if (ball->y <= 0) {
        ball->dirY = 1;
    }
    if (ball->y + ball->size >= fieldHeight) {
        ball->dirY = -1;
    }
}

// The sound plays only when the ball was heading into the paddle, so a ball
// that grazes a paddle over several sub-steps sounds once.
static void bounceOffPaddles(Ball* ball, int32_t movedX, int32_t player1Y, int32_t player2Y,
                             int32_t paddleWidth, int32_t paddleHeight, int32_t paddleOffset) {
    if (ballCollidesWithPaddle(ball, paddleOffset, player1Y, paddleWidth, paddleHeight)) {
        if (movedX == -1) {
            playBounce(ball);
        }
        ball->dirX = 1;
    } else if (ballCollidesWithPaddle(ball, fieldWidth - paddleOffset - paddleWidth, player2Y,
                                      paddleWidth, paddleHeight)) {
        if (movedX == 1) {
            playBounce(ball);
        }
        ball->dirX = -1;
    }
}

void ballUpdate(Ball* ball, int32_t player1Y, int32_t player2Y, int32_t paddleWidth,
                int32_t paddleHeight, int32_t paddleOffset) {
    // After each reset the ball stands still for 180 update steps. The speed then rises by one
    // every 601 steps: the timer counts 600 down to 0, and the rise happens on the next step, the
    // one that finds it at 0.
    if (ball->preStartTimer > 0) {
        ball->preStartTimer--;
        return;
    }
    if (ball->nextSpeedTimer > 0) {
        ball->nextSpeedTimer--;
    } else {
        ball->nextSpeedTimer = speedRiseSteps;
        ball->speed++;
    }
    // Moving one pixel per sub-step means a ball at speed n cannot pass through a wall or a
    // paddle. movedX keeps the direction from before any bounce, for the sound test.
    for (int32_t i = 0; i < ball->speed; i++) {
        int32_t movedX = ball->dirX;
        ball->x += ball->dirX;
        ball->y += ball->dirY;
        bounceOffWalls(ball);
        bounceOffPaddles(ball, movedX, player1Y, player2Y, paddleWidth, paddleHeight, paddleOffset);
    }
}

// Closed intervals: touching edges count as a hit.
bool ballCollidesWithPaddle(const Ball* ball, int32_t px, int32_t py, int32_t pw, int32_t ph) {
    // For example, a ball at x 20 with size 10 spans 20..30. A paddle at x 5 with width 15 spans
    // 5..20, so the two touch and count as a hit.
    if (ball->x > px + pw || px > ball->x + ball->size) {
        return false;
    }
    if (ball->y > py + ph || py > ball->y + ball->size) {
        return false;
    }
    return true;
}

void ballDraw(const Ball* ball) {
    fillRect(ball->x, ball->y, ball->size, ball->size, static_cast<uint32_t>(ball->color));
}

// Judged from the current position only: a ball past the left edge gives player 2 the point, and
// one past the right edge gives player 1 the point.
int32_t ballHasPlayerWon(const Ball* ball) {
    if (ball->x < 0) {
        return 2;
    }
    if (ball->x + ball->size > fieldWidth) {
        return 1;
    }
    return 0;
}

void ballSetSound(Ball* ball, Mix_Chunk* sound) {
    ball->sound = sound;
}
