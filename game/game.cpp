/*
 * Keeps the game's state in globals and runs the splash screen and the two-player match.
 * gameLoadGame loads the splash picture, the fonts, the rendered texts and the sounds. On any
 * failure it frees what it has loaded through gameUnloadGame and returns false. It must run after
 * the screen exists, because it maps colours to the screen's format. gameUpdate and gameDraw each
 * dispatch on state. gameStartNewGame and gamePlayerScored both re-render the score text and reset
 * the ball, and a point is detected each step from the ball's position.
 */
#include "game.h"

#include "controls.h"
#include "graphics.h"
#include "main.h"
#include "vandro_sound.h"

#include <stdio.h>

static const int32_t screenWidth = 320;
static const int32_t paddleWidth = 15;
static const int32_t paddleHeight = 50;
static const int32_t paddleOffset = 5;
static const int32_t paddleStep = 4;
static const int32_t paddleStartY = 95;
// 240 - 50 = 190, the lowest top edge that keeps the paddle on the 240-pixel screen.
static const int32_t paddleMaxY = 240 - paddleHeight;

GameState state = STATE_SPLASH;
int32_t player1Y = 0;
int32_t player2Y = 0;
int32_t player1Score = 0;
int32_t player2Score = 0;
bool paused = false;
Ball ball;

SDL_Color colorWhite;
uint32_t colorIntWhite = 0;
uint32_t colorIntBlack = 0;

SDL_Surface* splash = nullptr;
TTF_Font* bigFont = nullptr;
TTF_Font* smallFont = nullptr;
SDL_Surface* textTitle = nullptr;
SDL_Surface* textSubTitle = nullptr;
SDL_Surface* textStart = nullptr;
SDL_Surface* textPaused = nullptr;
SDL_Surface* textScore = nullptr;
Mix_Chunk* soundBounce = nullptr;
Mix_Music* music = nullptr;

// All pointers are nulled first, so gameUnloadGame, run after a partial load, frees only what this
// load created and skips the rest.
static void clearAssets() {
    splash = nullptr;
    bigFont = nullptr;
    smallFont = nullptr;
    textTitle = nullptr;
    textSubTitle = nullptr;
    textStart = nullptr;
    textPaused = nullptr;
    textScore = nullptr;
    soundBounce = nullptr;
    music = nullptr;
}

static bool loadFontsAndTexts() {
    splash = loadImage("splash.png");
    bigFont = TTF_OpenFont("Share-TechMono.ttf", 28);
    smallFont = TTF_OpenFont("Share-TechMono.ttf", 14);
    if (splash == nullptr || bigFont == nullptr || smallFont == nullptr) {
        return false;
    }
    colorWhite.r = 255;
    colorWhite.g = 255;
    colorWhite.b = 255;
    textTitle = TTF_RenderText_Solid(bigFont, "Simple Tromble Sample", colorWhite);
    textSubTitle = TTF_RenderText_Solid(smallFont, "for Vandro-SDK", colorWhite);
    textStart = TTF_RenderText_Solid(smallFont, "Press A to start", colorWhite);
    textPaused = TTF_RenderText_Solid(smallFont, "*** PAUSED ***", colorWhite);
    return textTitle != nullptr && textSubTitle != nullptr && textStart != nullptr &&
           textPaused != nullptr;
}

// The mixer closes the file stream itself (free-source flag 1), also when the
// sound cannot be decoded. The music is optional.
static bool loadSounds() {
    soundBounce = Mix_LoadWAV_RW(SDL_RWFromFile("bounce.wav", "rb"), 1);
    music = Mix_LoadMUS("music.ogg");
    return soundBounce != nullptr;
}

bool gameLoadGame() {
    clearAssets();
    if (!loadFontsAndTexts() || !loadSounds()) {
        gameUnloadGame();
        return false;
    }
    // These colours are mapped to the screen's pixel format, so the screen must already be set up
    // before the game loads.
    colorIntWhite = SDL_MapRGB(screen->format, 255, 255, 255);
    colorIntBlack = SDL_MapRGB(screen->format, 0, 0, 0);
    state = STATE_SPLASH;
    player1Y = paddleStartY;
    player2Y = paddleStartY;
    player1Score = 0;
    player2Score = 0;
    ballInit(&ball);
    ballSetSound(&ball, soundBounce);
    // The music is optional. When present, it loops without end (-1) at half the mixer's maximum
    // volume.
    if (music != nullptr) {
        Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
        Mix_PlayMusic(music, -1);
    }
    return true;
}

static void freeSurface(SDL_Surface* surface) {
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
    }
}

static void closeFont(TTF_Font* font) {
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
}

// Music and channels are halted before their data is freed, so the mixer is not left playing freed
// data. The pointers keep their old values, so a reload relies on gameLoadGame's clearAssets
// running first.
void gameUnloadGame() {
    if (music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    if (soundBounce != nullptr) {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(soundBounce);
    }
    freeSurface(splash);
    closeFont(bigFont);
    closeFont(smallFont);
    freeSurface(textTitle);
    freeSurface(textSubTitle);
    freeSurface(textStart);
    freeSurface(textScore);
    freeSurface(textPaused);
}

void gameUpdate() {
    // The volume controls work in both states and are handled before the state's own controls. L
    // wins when both are pressed in the same step.
    if (controlJustPressed(CONTROL_L)) {
        vandroSoundVolumeDecrease();
    } else if (controlJustPressed(CONTROL_R)) {
        vandroSoundVolumeIncrease();
    }
    switch (state) {
    case STATE_SPLASH:
        gameUpdateSplash();
        break;
    case STATE_GAME:
        gameUpdateGame();
        break;
    }
}

// A quit request does not end the step: A in the same step still starts a game.
void gameUpdateSplash() {
    if (controlJustPressed(CONTROL_SELECT)) {
        quitGame();
    }
    if (controlJustPressed(CONTROL_A)) {
        gameStartNewGame();
    }
}

void gameStartNewGame() {
    state = STATE_GAME;
    player1Y = paddleStartY;
    player2Y = paddleStartY;
    player1Score = 0;
    player2Score = 0;
    // The previous textScore is handed to renderText, and the field is replaced by whatever
    // renderText returns.
    textScore = renderText(textScore, bigFont, "0 | 0", colorWhite);
    ballReset(&ball);
    paused = false;
}

// While held, each paddle moves 4 pixels per step: player 1 with UP/DOWN, player 2 with X/B.
// Pressing both directions cancels out. Each position is then clamped to 0..190.
static void movePaddles() {
    if (controlPressed(CONTROL_UP)) {
        player1Y -= paddleStep;
    }
    if (controlPressed(CONTROL_DOWN)) {
        player1Y += paddleStep;
    }
    if (controlPressed(CONTROL_X)) {
        player2Y -= paddleStep;
    }
    if (controlPressed(CONTROL_B)) {
        player2Y += paddleStep;
    }
    if (player1Y < 0) {
        player1Y = 0;
    }
    if (player2Y < 0) {
        player2Y = 0;
    }
    if (player1Y > paddleMaxY) {
        player1Y = paddleMaxY;
    }
    if (player2Y > paddleMaxY) {
        player2Y = paddleMaxY;
    }
}

void gameUpdateGame() {
    // SELECT goes back to the splash screen without clearing the scores. The next A calls
    // gameStartNewGame, which resets them.
    if (controlJustPressed(CONTROL_SELECT)) {
        state = STATE_SPLASH;
        return;
    }
    // START toggles the pause before the pause is checked. So a press while paused resumes play in
    // the same step, and the paddles and ball move at once.
    if (controlJustPressed(CONTROL_START)) {
        paused = !paused;
    }
    if (paused) {
        return;
    }
    movePaddles();
    ballUpdate(&ball, player1Y, player2Y, paddleWidth, paddleHeight, paddleOffset);
    // At most one point is scored per step. gamePlayerScored re-centres the ball, so the next step
    // does not score the same point again.
    int32_t winner = ballHasPlayerWon(&ball);
    if (winner == 1) {
        gamePlayerScored(1);
    } else if (winner == 2) {
        gamePlayerScored(2);
    }
}

// snprintf truncates, so scores too long for the buffer cannot overrun it.
void gamePlayerScored(int32_t player) {
    if (player == 1) {
        player1Score += 1;
    } else {
        player2Score += 1;
    }
    char buffer[20];
    snprintf(buffer, sizeof buffer, "%d | %d", static_cast<int>(player1Score),
             static_cast<int>(player2Score));
    textScore = renderText(textScore, bigFont, buffer, colorWhite);
    ballReset(&ball);
}

void gameDraw() {
    switch (state) {
    case STATE_SPLASH:
        gameDrawSplash();
        break;
    case STATE_GAME:
        gameDrawGame();
        break;
    }
}

// Centres the surface horizontally by its width. For example, a text 140 pixels wide starts at x
// 90.
static void drawCentred(SDL_Surface* text, int32_t y) {
    drawSurface((screenWidth - text->w) / 2, y, text, screen);
}

// The screen is not cleared: what the picture leaves uncovered keeps the
// previous frame.
void gameDrawSplash() {
    drawSurface(0, 0, splash, screen);
    drawCentred(textTitle, 30);
    drawCentred(textSubTitle, 80);
    drawCentred(textStart, 200);
    SDL_Flip(screen);
}

void gameDrawGame() {
    SDL_FillRect(screen, nullptr, colorIntBlack);
    if (textScore != nullptr) {
        drawCentred(textScore, 5);
    }
    // Player 1's paddle sits 5 pixels in from the left edge. Player 2's sits at x 320 - 5 - 15 =
    // 300. These are the same places ballUpdate tests for paddle hits.
    fillRect(paddleOffset, player1Y, paddleWidth, paddleHeight, colorIntWhite);
    fillRect(screenWidth - paddleOffset - paddleWidth, player2Y, paddleWidth, paddleHeight,
             colorIntWhite);
    ballDraw(&ball);
    if (paused) {
        drawCentred(textPaused, 90);
    }
    SDL_Flip(screen);
}
