// The stack's frames: the runtime has no stack walker (modules keep no frame
// pointers, and the unwinder serves exceptions alone), so backtrace finds
// none. Frames a caller names anyway are unknown ("??", as glibc prints one
// it cannot place); the list is one block, which free takes as glibc's.
#include <execinfo.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" {

int backtrace(void** frames, int size) {
    (void)frames;
    (void)size;
    return 0;
}

char** backtrace_symbols(void* const* frames, int size) {
    (void)frames;
    if (size < 0)
        size = 0;
    static char unknown[] = "??";
    char** names = static_cast<char**>(calloc(static_cast<size_t>(size) + 1, sizeof(char*)));
    for (int i = 0; names != nullptr && i < size; ++i)
        names[i] = unknown;
    return names;
}

void backtrace_symbols_fd(void* const* frames, int size, int fd) {
    (void)frames;
    for (int i = 0; i < size; ++i)
        write(fd, "??\n", 3);
}

} // extern "C"
