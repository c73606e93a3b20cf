// What the desktop platform's parts share.
#ifndef TROMBLE_DESKTOP_PLATFORM_H
#define TROMBLE_DESKTOP_PLATFORM_H

// SIGINT and SIGTERM end the game as closing its window does.
void desktopCatchStopSignals();

// Tells the user in one line that there is no sound, and reopens SDL's audio
// on its silent driver; false when even that fails.
bool desktopPlaySilently(const char* reason);

#endif
