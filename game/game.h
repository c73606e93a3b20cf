// The game proper: assets, the splash and game screens, paddles and scoring.
#ifndef TROMBLE_GAME_H
#define TROMBLE_GAME_H

#include "ball.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <stdint.h>

enum GameState {
    STATE_SPLASH = 0,
    STATE_GAME = 1,
};

extern GameState state;
extern int32_t player1Y;
extern int32_t player2Y;
extern int32_t player1Score;
extern int32_t player2Score;
extern bool paused;
extern Ball ball;

extern SDL_Color colorWhite;
extern uint32_t colorIntWhite;
extern uint32_t colorIntBlack;

extern SDL_Surface* splash;
extern TTF_Font* bigFont;
extern TTF_Font* smallFont;
extern SDL_Surface* textTitle;
extern SDL_Surface* textSubTitle;
extern SDL_Surface* textStart;
extern SDL_Surface* textPaused;
extern SDL_Surface* textScore;
extern Mix_Chunk* soundBounce;
extern Mix_Music* music;

// On failure everything loaded so far has been released again.
bool gameLoadGame();
void gameUnloadGame();
void gameUpdate();
void gameDraw();

void gameUpdateSplash();
void gameUpdateGame();
void gameStartNewGame();
void gamePlayerScored(int32_t player);
void gameDrawSplash();
void gameDrawGame();

#endif
