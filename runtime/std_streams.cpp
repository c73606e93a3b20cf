// The standard streams as objects. The module's <stdio.h> names them through
// macros; code compiled against picolibc's own headers (the standard C++
// library's std::cin, std::cout and std::cerr) refers to picolibc's objects
// instead, `FILE *const stdin` and kin. These are they, holding the runtime's
// streams, so that such code reads and writes where the module's own does.
#include <stdio.h>

extern FILE* const _std_stream_in __asm__("stdin");
extern FILE* const _std_stream_out __asm__("stdout");
extern FILE* const _std_stream_err __asm__("stderr");

FILE* const _std_stream_in = stdin;
FILE* const _std_stream_out = stdout;
FILE* const _std_stream_err = stderr;
