// The standard streams as objects. The module's <stdio.h> names them through
// macros; code compiled against another C library's headers refers to that
// library's objects instead: picolibc's `FILE *const stdin` and kin (the
// standard C++ library's std::cin, std::cout and std::cerr), or glibc's
// writable `FILE *stderr` (Debian's armel SDL_image). These are both, in one
// definition each, holding the runtime's streams, so that such code reads and
// writes where the module's own does, and a module that links both kinds of
// code finds each name once. Writable, as glibc's are.
#include <stdio.h>

extern FILE* _std_stream_in __asm__("stdin");
extern FILE* _std_stream_out __asm__("stdout");
extern FILE* _std_stream_err __asm__("stderr");

FILE* _std_stream_in = stdin;
FILE* _std_stream_out = stdout;
FILE* _std_stream_err = stderr;
