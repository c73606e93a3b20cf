// Stream positions as fpos_t, and the stream functions <cstdio> names that
// the console has no use for. The runtime's streams keep their position as a
// byte offset, so fpos_t is that offset.
#include <errno.h>
#include <stdio.h>

extern "C" {

int fgetpos(FILE* stream, fpos_t* pos) {
    long offset = ftell(stream);
    if (offset < 0)
        return -1;
    *pos = offset;
    return 0;
}

int fsetpos(FILE* stream, const fpos_t* pos) {
    return fseek(stream, *pos, SEEK_SET);
}

// The stream is closed and the file opened in its place; the result may be
// another stream record than the one given. The standard streams stay as
// they are.
FILE* freopen(const char* filename, const char* mode, FILE* stream) {
    if (stream == stdin || stream == stdout || stream == stderr || filename == nullptr) {
        errno = EBADF;
        return nullptr;
    }
    fclose(stream);
    return fopen(filename, mode);
}

// The console keeps no temporary files.
FILE* tmpfile(void) {
    errno = ENOSYS;
    return nullptr;
}

char* tmpnam(char* name) {
    (void)name;
    return nullptr;
}

} // extern "C"
