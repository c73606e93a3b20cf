// Start-up, shutdown and the fixed-step main loop.
#ifndef TROMBLE_MAIN_H
#define TROMBLE_MAIN_H

#include <SDL.h>

// Each start-up step that succeeded, so shutdown undoes exactly those.
extern bool SDLIsInit;
extern bool TTFIsInit;
extern bool IMGIsInit;
extern bool MIXIsInit;
extern bool MIXIsOpen;
// Set by quitGame and by a failed load; never cleared.
extern bool quit;
extern SDL_Event event;

bool init();
void cleanup();
void quitGame();

// main(argc, argv) itself is called only by the C start-up on the desktop and
// by AppMain on the console, so it is not declared here.

#endif
