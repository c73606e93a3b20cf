/*
 * The module's <termios.h>: the console has no terminal. The record and the
 * names are a desktop system's, so that programs compile; the speed
 * functions and cfmakeraw work on the record; every call on a descriptor
 * fails with ENOTTY (EBADF when it is not open), as for a file on any system
 * (runtime/termios.cpp). isatty answers 0 for every descriptor.
 */
#ifndef RUNTIME_TERMIOS_H
#define RUNTIME_TERMIOS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Building blocks of the record: control characters are bytes, and speeds and flag words are
   unsigned int, wide enough for CRTSCTS's bit 31. */
typedef unsigned char cc_t;
typedef unsigned int speed_t;
typedef unsigned int tcflag_t;

/* The length of c_cc; the V names below index it and use slots 0 to 16 of its 32. */
#define NCCS 32

struct termios {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[NCCS];
    speed_t c_ispeed;
    speed_t c_ospeed;
};

#define VINTR 0
#define VQUIT 1
#define VERASE 2
#define VKILL 3
#define VEOF 4
#define VTIME 5
#define VMIN 6
#define VSWTC 7
#define VSTART 8
#define VSTOP 9
#define VSUSP 10
#define VEOL 11
#define VREPRINT 12
#define VDISCARD 13
#define VWERASE 14
#define VLNEXT 15
#define VEOL2 16

/* Bits of c_iflag, written in octal; each is one bit, so they combine with | and test with &. */
#define IGNBRK 0000001
#define BRKINT 0000002
#define IGNPAR 0000004
#define PARMRK 0000010
#define INPCK 0000020
#define ISTRIP 0000040
#define INLCR 0000100
#define IGNCR 0000200
#define ICRNL 0000400
#define IUCLC 0001000
#define IXON 0002000
#define IXANY 0004000
#define IXOFF 0010000
#define IMAXBEL 0020000
#define IUTF8 0040000

#define OPOST 0000001
#define OLCUC 0000002
#define ONLCR 0000004
#define OCRNL 0000010
#define ONOCR 0000020
#define ONLRET 0000040
#define OFILL 0000100
#define OFDEL 0000200

/* CBAUD masks the speed code in c_cflag: the low four bits plus 0010000, which the codes above
   B38400 set. CSIZE masks the two size bits, whose four values are CS5 to CS8. */
#define CBAUD 0010017
#define CSIZE 0000060
#define CS5 0000000
#define CS6 0000020
#define CS7 0000040
#define CS8 0000060
#define CSTOPB 0000100
#define CREAD 0000200
#define PARENB 0000400
#define PARODD 0001000
#define HUPCL 0002000
#define CLOCAL 0004000
#define CRTSCTS 020000000000

#define ISIG 0000001
#define ICANON 0000002
#define ECHO 0000010
#define ECHOE 0000020
#define ECHOK 0000040
#define ECHONL 0000100
#define NOFLSH 0000200
#define TOSTOP 0000400
#define ECHOCTL 0001000
#define ECHOPRT 0002000
#define ECHOKE 0004000
#define FLUSHO 0010000
#define PENDIN 0040000
#define IEXTEN 0100000

/* Speeds are codes, not bit rates: B9600 is 015, not 9600. Compare a speed with these names and
   never use it as a number. */
#define B0 0000000
#define B50 0000001
#define B75 0000002
#define B110 0000003
#define B134 0000004
#define B150 0000005
#define B200 0000006
#define B300 0000007
#define B600 0000010
#define B1200 0000011
#define B1800 0000012
#define B2400 0000013
#define B4800 0000014
#define B9600 0000015
#define B19200 0000016
#define B38400 0000017
#define B57600 0010001
#define B115200 0010002
#define B230400 0010003
#define B460800 0010004

/* How tcsetattr's when is chosen; the queue selectors for tcflush and the actions for tcflow
   follow. */
#define TCSANOW 0
#define TCSADRAIN 1
#define TCSAFLUSH 2

#define TCIFLUSH 0
#define TCOFLUSH 1
#define TCIOFLUSH 2

#define TCOOFF 0
#define TCOON 1
#define TCIOFF 2
#define TCION 3

/* These touch only the record they are given and need no descriptor, so they work where the tc
   calls cannot. */
speed_t cfgetispeed(const struct termios* t);
speed_t cfgetospeed(const struct termios* t);
int cfsetispeed(struct termios* t, speed_t speed);
int cfsetospeed(struct termios* t, speed_t speed);
int cfsetspeed(struct termios* t, speed_t speed);
void cfmakeraw(struct termios* t);

/* Each takes a descriptor, so a program must handle their failure and not use a record that
   tcgetattr never filled. */
int tcgetattr(int fd, struct termios* t);
int tcsetattr(int fd, int when, const struct termios* t);
int tcflush(int fd, int queue);
int tcdrain(int fd);
int tcflow(int fd, int action);
int tcsendbreak(int fd, int duration);
pid_t tcgetsid(int fd);

#ifdef __cplusplus
}
#endif

#endif
