// getdelim and getline: a whole line into a buffer of the caller's that grows
// on the module's heap as the line needs.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" {

ssize_t getdelim(char** line, size_t* size, int delimiter, FILE* stream) {
    if (line == nullptr || size == nullptr || stream == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (*line == nullptr)
        *size = 0;
    size_t length = 0;
    for (;;) {
        int c = fgetc(stream);
        if (c == EOF) {
            if (length == 0)
                return -1;
            break;
        }
        // Room for this byte and the terminator.
        if (length + 2 > *size) {
            size_t grown = *size < 64 ? 64 : *size * 2;
            char* bigger = static_cast<char*>(realloc(*line, grown));
            if (bigger == nullptr) {
                errno = ENOMEM;
                return -1;
            }
            *line = bigger;
            *size = grown;
        }
        (*line)[length++] = static_cast<char>(c);
        if (c == static_cast<unsigned char>(delimiter))
            break;
    }
    (*line)[length] = '\0';
    return static_cast<ssize_t>(length);
}

ssize_t getline(char** line, size_t* size, FILE* stream) {
    return getdelim(line, size, '\n', stream);
}

} // extern "C"
