/*
 * The module's <sys/ioctl.h>: no descriptor of the console is a device that
 * takes control requests (there is no terminal and no socket): ioctl fails
 * with ENOTTY for every request, or EBADF when the descriptor is not open
 * (runtime/ioctl.cpp). The requests and the window size record are a
 * desktop system's, so that programs compile.
 */
#ifndef RUNTIME_SYS_IOCTL_H
#define RUNTIME_SYS_IOCTL_H

#ifdef __cplusplus
extern "C" {
#endif

struct winsize {
    unsigned short ws_row;
    unsigned short ws_col;
    unsigned short ws_xpixel;
    unsigned short ws_ypixel;
};

#define TCGETS 0x5401
#define TCSETS 0x5402
#define TIOCSCTTY 0x540E
#define TIOCGPGRP 0x540F
#define TIOCSPGRP 0x5410
#define TIOCGWINSZ 0x5413
#define TIOCSWINSZ 0x5414
#define FIONREAD 0x541B
#define TIOCINQ FIONREAD
#define TIOCNOTTY 0x5422
#define FIONBIO 0x5421
#define FIOCLEX 0x5451
#define FIONCLEX 0x5450
#define FIOASYNC 0x5452

int ioctl(int fd, unsigned long request, ...);

#ifdef __cplusplus
}
#endif

#endif
