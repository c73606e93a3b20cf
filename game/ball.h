// The ball: placement, movement in one-pixel sub-steps, bounces and scoring.
#ifndef TROMBLE_BALL_H
#define TROMBLE_BALL_H

#include <SDL_mixer.h>
#include <stdint.h>

struct Ball {
    int32_t x;
    int32_t y;
    int32_t size;
    int32_t speed;          // one-pixel sub-steps per update step
    int32_t preStartTimer;  // update steps left before the ball moves
    int32_t nextSpeedTimer; // update steps left until the next speed rise
    int32_t color;          // mapped to the screen's format
    int32_t dirX;           // -1 or +1
    int32_t dirY;           // -1 or +1
    Mix_Chunk* sound;       // owned by the game; the ball only plays it
};

void ballInit(Ball* ball);
void ballReset(Ball* ball);
void ballUpdate(Ball* ball, int32_t player1Y, int32_t player2Y, int32_t paddleWidth,
                int32_t paddleHeight, int32_t paddleOffset);
bool ballCollidesWithPaddle(const Ball* ball, int32_t px, int32_t py, int32_t pw, int32_t ph);
void ballDraw(const Ball* ball);
// 0 while in the field, else the player who won the point.
int32_t ballHasPlayerWon(const Ball* ball);
void ballSetSound(Ball* ball, Mix_Chunk* sound);

#endif
