// Fills drive A: until the firmware refuses more, and opens files until it
// refuses another: both are errors the module sees, never a fault. Reports
// "quota: <what> <numbers>" lines; the host test knows the limits it set.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "runtime/debug.h"

namespace {

const size_t kChunk = 1000;
char chunk[kChunk];

// Writes chunks to `name` until a write comes up short: the bytes written,
// the short write's count and errno after it.
void fill(const char* name) {
    FILE* f = fopen(name, "wb");
    if (f == nullptr) {
        debug_printf("quota: fill %s cannot open\n", name);
        return;
    }
    unsigned long total = 0;
    size_t put = kChunk;
    errno = 0;
    while (put == kChunk && total < 64ul << 20) {
        put = fwrite(chunk, 1, kChunk, f);
        total += put;
    }
    const int error = errno;
    // A full card takes no single byte more either.
    errno = 0;
    const int c = fputc('x', f);
    const int charError = errno;
    debug_printf("quota: fill %s wrote %lu short %lu enospc %d fputc %d enospc %d eof %d\n", name,
                 total, (unsigned long)put, error == ENOSPC, c, charError == ENOSPC,
                 feof(f) != 0);
    fclose(f);
}

// Opens the module's own file until the firmware refuses; closing one makes
// room for the next.
void openMany(const char* self) {
    FILE* open[1100];
    unsigned n = 0;
    while (n < 1100 && (open[n] = fopen(self, "rb")) != nullptr)
        ++n;
    bool again = false;
    if (n > 0) {
        fclose(open[--n]);
        open[n] = fopen(self, "rb");
        again = open[n] != nullptr;
        if (again)
            ++n;
    }
    debug_printf("quota: open %u reopen %d\n", n, again);
    while (n > 0)
        fclose(open[--n]);
}

} // namespace

int main(int argc, char** argv) {
    memset(chunk, 'q', sizeof chunk);
    openMany(argc > 0 ? argv[0] : "drive_quota.app");
    fill("fill.bin");
    debug_printf("quota: mkdir when full %d\n", mkdir("folder", 0777) == 0);
    // Removing the file gives its room back.
    debug_printf("quota: remove %d\n", remove("fill.bin") == 0);
    FILE* small = fopen("small.bin", "wb");
    const size_t smallPut = small != nullptr ? fwrite(chunk, 1, 100, small) : 0;
    if (small != nullptr)
        fclose(small);
    debug_printf("quota: small %lu\n", (unsigned long)smallPut);
    fill("again.bin");
    return 0;
}
