// Terminals on a console that has none. The calls on a descriptor fail as
// they do on any system for a descriptor that is not a terminal: ENOTTY, or
// EBADF when it is not open. tcgetpgrp, tcsetpgrp and ttyname of <unistd.h>
// likewise. The speed functions and cfmakeraw only change the record they
// are given, and work.
#include "open_descriptor.h"

#include <errno.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr speed_t kSpeeds = CBAUD;

bool validSpeed(speed_t speed) {
    return (speed & ~kSpeeds) == 0 && (speed <= B38400 || (speed >= B57600 && speed <= B460800));
}

int notATerminal(int fd) {
    return _fd_refuse(fd, ENOTTY);
}

} // namespace

extern "C" {

speed_t cfgetispeed(const struct termios* t) {
    return t->c_ispeed;
}

speed_t cfgetospeed(const struct termios* t) {
    return t->c_ospeed;
}

int cfsetispeed(struct termios* t, speed_t speed) {
    if (!validSpeed(speed)) {
        errno = EINVAL;
        return -1;
    }
    t->c_ispeed = speed;
    return 0;
}

int cfsetospeed(struct termios* t, speed_t speed) {
    if (!validSpeed(speed)) {
        errno = EINVAL;
        return -1;
    }
    t->c_ospeed = speed;
    t->c_cflag = (t->c_cflag & ~kSpeeds) | speed;
    return 0;
}

int cfsetspeed(struct termios* t, speed_t speed) {
    if (cfsetospeed(t, speed) != 0)
        return -1;
    return cfsetispeed(t, speed);
}

// As glibc's: no input processing, no output processing, no echo, no
// signals, eight bits; one byte at a time.
void cfmakeraw(struct termios* t) {
    t->c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t->c_oflag &= ~OPOST;
    t->c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t->c_cflag &= ~(CSIZE | PARENB);
    t->c_cflag |= CS8;
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
}

int tcgetattr(int fd, struct termios* t) {
    (void)t;
    return notATerminal(fd);
}

int tcsetattr(int fd, int when, const struct termios* t) {
    (void)when;
    (void)t;
    return notATerminal(fd);
}

int tcflush(int fd, int queue) {
    (void)queue;
    return notATerminal(fd);
}

int tcdrain(int fd) {
    return notATerminal(fd);
}

int tcflow(int fd, int action) {
    (void)action;
    return notATerminal(fd);
}

int tcsendbreak(int fd, int duration) {
    (void)duration;
    return notATerminal(fd);
}

pid_t tcgetsid(int fd) {
    return notATerminal(fd);
}

pid_t tcgetpgrp(int fd) {
    return notATerminal(fd);
}

int tcsetpgrp(int fd, pid_t group) {
    (void)group;
    return notATerminal(fd);
}

char* ttyname(int fd) {
    notATerminal(fd);
    return nullptr;
}

int ttyname_r(int fd, char* name, size_t size) {
    (void)name;
    (void)size;
    notATerminal(fd);
    return errno;
}

} // extern "C"
