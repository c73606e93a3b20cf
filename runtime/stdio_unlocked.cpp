// What glibc programs call to run several stream calls as one: flockfile and
// the *_unlocked names, getw and putw, and fwide.
//
// The runtime's stream calls take no lock of their own, so the *_unlocked
// names are the ordinary calls. flockfile takes one recursive lock that all
// streams share: a thread holding it for one stream keeps out every other
// thread's flockfile, whatever the stream (coarser than a lock a stream).
// Threads that share a stream take it around their runs, as glibc's
// *_unlocked callers do; a plain call of another thread does not wait.
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <wchar.h>

namespace {

pthread_mutex_t _streams_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

pthread_mutex_t* streamsLock() {
    return &_streams_lock;
}

} // namespace

extern "C" {

void flockfile(FILE* stream) {
    (void)stream;
    pthread_mutex_lock(streamsLock());
}

int ftrylockfile(FILE* stream) {
    (void)stream;
    return pthread_mutex_trylock(streamsLock()) == 0 ? 0 : -1;
}

void funlockfile(FILE* stream) {
    (void)stream;
    pthread_mutex_unlock(streamsLock());
}

int getc_unlocked(FILE* stream) {
    return fgetc(stream);
}

int getchar_unlocked(void) {
    return fgetc(stdin);
}

int fgetc_unlocked(FILE* stream) {
    return fgetc(stream);
}

int putc_unlocked(int c, FILE* stream) {
    return fputc(c, stream);
}

int putchar_unlocked(int c) {
    return fputc(c, stdout);
}

int fputc_unlocked(int c, FILE* stream) {
    return fputc(c, stream);
}

int fputs_unlocked(const char* text, FILE* stream) {
    return fputs(text, stream);
}

char* fgets_unlocked(char* s, int n, FILE* stream) {
    return fgets(s, n, stream);
}

size_t fread_unlocked(void* ptr, size_t size, size_t count, FILE* stream) {
    return fread(ptr, size, count, stream);
}

size_t fwrite_unlocked(const void* ptr, size_t size, size_t count, FILE* stream) {
    return fwrite(ptr, size, count, stream);
}

int fflush_unlocked(FILE* stream) {
    return fflush(stream);
}

int feof_unlocked(FILE* stream) {
    return feof(stream);
}

int ferror_unlocked(FILE* stream) {
    return ferror(stream);
}

void clearerr_unlocked(FILE* stream) {
    clearerr(stream);
}

int fileno_unlocked(FILE* stream) {
    return fileno(stream);
}

// A machine word, in the machine's byte order, as the old Unix calls kept it.
int getw(FILE* stream) {
    int word;
    return fread(&word, sizeof word, 1, stream) == 1 ? word : EOF;
}

int putw(int word, FILE* stream) {
    return fwrite(&word, sizeof word, 1, stream) == 1 ? 0 : EOF;
}

// The runtime's streams carry bytes only: every stream is byte-oriented, and
// asking for wide orientation leaves it so.
int fwide(FILE* stream, int mode) {
    (void)stream;
    (void)mode;
    return -1;
}

// The console keeps no temporary files (as tmpfile and tmpnam).
char* tempnam(const char* folder, const char* prefix) {
    (void)folder;
    (void)prefix;
    errno = ENOSYS;
    return nullptr;
}

} // extern "C"
