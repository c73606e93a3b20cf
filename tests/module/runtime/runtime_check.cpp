// A module that checks the runtime from the inside, on the console's CPU. Each
// check reports "runtime: <name> ok" or "runtime: <name> FAIL ..." on the
// serial line; the exit handlers report as they run. main ends with exit(7)
// from a nested call, leaving blocks allocated for AppMain to release.
#define _POSIX_C_SOURCE 200809L // strdup

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "runtime/file.h"

// report writes every byte through serial_putc rather than through stdio, since in this build
// printf and puts reach nothing (checkLibrary expects them to fail).
extern "C" int serial_putc(int c);

namespace {

// Builds one line in a 160-byte buffer that already starts with "runtime: ", formats the rest
// after it, sends each character and then a newline. A formatted part too long for the buffer is
// cut, never overrun.
void report(const char* format, ...) {
    char line[160] = "runtime: ";
    // The prefix is 9 bytes, so the formatted text may use 151 bytes including its terminator.
    const size_t prefix = strlen(line);
    va_list args;
    va_start(args, format);
    // vsnprintf is bounded by the room left after the prefix and always terminates, so the loop
    // below stops inside the buffer.
    vsnprintf(line + prefix, sizeof line - prefix, format, args);
    va_end(args);
    for (const char* c = line; *c != '\0'; ++c)
        serial_putc(*c);
    serial_putc('\n');
}

// The detail is printed only on failure; with the default empty detail a failure reads "name FAIL
// " with a trailing space.
void check(const char* name, bool ok, const char* detail = "") {
    if (ok)
        report("%s ok", name);
    else
        report("%s FAIL %s", name, detail);
}

// A static object: its constructor runs from the constructor list before
// main, its destructor from the destructor list after it.
struct Witness {
    int value;
    // value becomes 42 only through this constructor, so checkStart sees 42 only if the
    // constructor list ran before main.
    Witness() : value(42) {}
    // The host test expects this line right after "main done" and before every atexit line.
    ~Witness() { report("destructor"); }
};
Witness witness;
// Both are checked in checkStart: 5 proves .data was copied and 0 proves .bss was cleared.
int initialised = 5; // .data
int zeroed;          // .bss

// Registered in the order 1, 2, 3; exit must run them last first, so the host expects "atexit 3"
// first.
void handler1() {
    report("atexit 1");
}
void handler2() {
    report("atexit 2");
}
void handler3() {
    report("atexit 3");
}

void checkStart(int argc, char** argv) {
    check("constructor", witness.value == 42);
    check("data", initialised == 5 && zeroed == 0);
    // strstr yields a pointer, which counts as true when argv[0] contains the module's name
    // anywhere.
    check("argv", argc == 1 && argv[0] != nullptr && strstr(argv[0], "runtime_check.app"));
    // A null _app_path gives length 0, which fails the check and, because of short-circuiting,
    // keeps _app_path[length - 1] from being read.
    size_t length = _app_path != nullptr ? strlen(_app_path) : 0;
    check("directory", length > 0 && strncmp(argv[0], _app_path, length) == 0 &&
                           (_app_path[length - 1] == '/' || _app_path[length - 1] == '\\'));
}

void checkLibrary() {
    errno = 0;
    // strtol clamps an out-of-range value to LONG_MAX and sets ERANGE; errno is cleared first so
    // that a leftover ERANGE cannot make the check pass.
    check("errno", strtol("99999999999", nullptr, 10) == LONG_MAX && errno == ERANGE);
    char text[64];
    snprintf(text, sizeof text, "%d %s %.2f %x", -12, "ab", 2.5, 255u);
    check("snprintf", strcmp(text, "-12 ab 2.50 ff") == 0, text);
    // Both must report failure (-1); the host test also checks that "nowhere" never appears in the
    // output.
    check("printf", printf("%s", "nowhere") == -1 && puts("nowhere") == -1);
    // The date comes from the simulator's clock device: 2024-01-01 by default.
    check("clock", clock() != static_cast<clock_t>(-1) && time(nullptr) >= 1704067200);
}

void checkHeap() {
    char* kept = static_cast<char*>(malloc(100));
    char* zeros = static_cast<char*>(calloc(10, 10));
    // calloc(10, 10) gives 100 bytes, so indices 0 and 99 are its first and last bytes.
    bool zeroed = zeros != nullptr && zeros[0] == 0 && zeros[99] == 0;
    // After realloc only grown is meant to hold the block; kept is only tested against null here.
    char* grown = static_cast<char*>(realloc(kept, 1000));
    check("heap", kept != nullptr && zeroed && grown != nullptr);
    char* dup = strdup("picolibc allocates through the tracked heap too");
    check("strdup", dup != nullptr);
    // Static, so the 50 pointers stay reachable after the function returns; the blocks are 16 to
    // 65 bytes.
    static void* forgotten[50]; // never freed: AppMain gives them back
    for (int i = 0; i < 50; ++i)
        forgotten[i] = malloc(static_cast<size_t>(16 + i));
}

void checkFiles() {
    FILE* out = fopen("runtime_check.tmp", "wb");
    // Ten bytes from fwrite and two from fprintf make the 12-byte file "0123456789ab".
    bool wrote = out != nullptr && fwrite("0123456789", 1, 10, out) == 10 &&
                 fprintf(out, "%s", "ab") == 2 && fclose(out) == 0;
    check("write", wrote);
    // The same file is reached through "sub/..", so the runtime must fold the ".." out of the
    // path.
    FILE* in = fopen("sub/../runtime_check.tmp", "rb");
    char buffer[16] = {};
    // fread with items of 4 bytes: 12 bytes are exactly 3 whole items, so it returns 3 and sets
    // EOF. fseek must clear EOF, the byte at offset 10 is 'a', and the position after reading it
    // is 11.
    bool read = in != nullptr && fread(buffer, 4, 4, in) == 3 && feof(in) != 0 &&
                fseek(in, 10, SEEK_SET) == 0 && feof(in) == 0 && fgetc(in) == 'a' &&
                ftell(in) == 11 && fclose(in) == 0;
    check("read", read && memcmp(buffer, "0123456789ab", 12) == 0, buffer);
    struct stat info;
    check("stat", stat("runtime_check.tmp", &info) == 0 && info.st_size == 12 &&
                      S_ISREG(info.st_mode));
    // The bare drive name must stat as a directory.
    check("stat drive", stat("A:", &info) == 0 && S_ISDIR(info.st_mode));
    check("missing", fopen("no_such_file", "rb") == nullptr);
    check("rename", rename("runtime_check.tmp", "runtime_check.moved") == 0 &&
                        stat("runtime_check.tmp", &info) != 0);
    int fd = open("runtime_check.moved", O_RDONLY);
    FILE* again = fd >= 0 ? fdopen(fd, "r") : nullptr;
    // 0, 1 and 2 are the standard streams: the first open gives 3.
    check("descriptor", fd == 3 && again != nullptr && fileno(again) == 3 &&
                            fdopen(fd, "w") == nullptr && fgetc(again) == '0');
    if (again != nullptr)
        fclose(again);
    check("remove",
          remove("runtime_check.moved") == 0 && fopen("runtime_check.moved", "rb") == nullptr);
    // Opening COM0 must give back the runtime's existing _serial stream, and closing it must
    // succeed.
    check("serial", fopen("COM0", "w") == _serial && fclose(_serial) == 0);
}

// The C library a portable program expects of descriptors and names.
void checkUnistd() {
    int out = open("runtime_check.fd", O_WRONLY | O_CREAT | O_TRUNC);
    // "hello world\n" is written, then 'W' overwrites offset 6, which leaves "hello World\n".
    bool wrote = out >= 0 && write(out, "hello world\n", 12) == 12 && lseek(out, 6, SEEK_SET) == 6 &&
                 write(out, "W", 1) == 1 && fsync(out) == 0 && close(out) == 0;
    check("unistd write", wrote);
    int in = open("runtime_check.fd", O_RDONLY);
    char buffer[16] = {};
    errno = 0;
    // Writing to a descriptor opened read-only must fail with EBADF.
    bool refused = write(in, "x", 1) == -1 && errno == EBADF;
    // A read of 16 bytes gets 12 and the next one gets 0 at the end. lseek(-6, SEEK_END) on 12
    // bytes lands at 6, so the 3 bytes read are "Wor", placed at buffer + 12.
    bool read_back = in >= 0 && read(in, buffer, sizeof buffer) == 12 &&
                     read(in, buffer + 12, 1) == 0 && lseek(in, -6, SEEK_END) == 6 &&
                     read(in, buffer + 12, 3) == 3 && isatty(in) == 0 && close(in) == 0;
    errno = 0;
    // A second close of the same descriptor must fail with EBADF.
    bool closed = close(in) == -1 && errno == EBADF;
    check("unistd read", read_back && refused && closed &&
                             memcmp(buffer, "hello World\nWor", 15) == 0, buffer);
    errno = 0;
    bool names = access("runtime_check.fd", F_OK) == 0 && access("runtime_check.fd", R_OK | W_OK) == 0 &&
                 unlink("runtime_check.fd") == 0 && access("runtime_check.fd", F_OK) == -1 &&
                 errno == ENOENT;
    errno = 0;
    // Unlinking a name that was already removed must fail with ENOENT.
    check("unistd names", names && unlink("runtime_check.fd") == -1 && errno == ENOENT);
}

// Formatted input from files, memory and stdin; the byte the scanner looks
// ahead at is still there for the next read.
void checkScan() {
    FILE* out = fopen("runtime_check.scan", "wb");
    if (out != nullptr) {
        // The file has no trailing newline, so the last fscanf reaches the end of the file.
        fputs("42 next\n-7 2.5", out);
        fclose(out);
    }
    FILE* in = fopen("runtime_check.scan", "rb");
    int number = 0, negative = 0;
    char word[8] = {};
    float real = 0;
    // "%7s" stops before the '\n' without consuming it, so fgetc must return it. The third fscanf
    // finds nothing, returns EOF and leaves number at 42.
    bool file = in != nullptr && fscanf(in, "%d %7s", &number, word) == 2 && fgetc(in) == '\n' &&
                fscanf(in, "%d%f", &negative, &real) == 2 && fscanf(in, "%d", &number) == EOF &&
                feof(in) != 0;
    if (in != nullptr)
        fclose(in);
    remove("runtime_check.scan");
    // The comparison with 2.5f is exact because 2.5 is representable in a float.
    check("fscanf", file && number == 42 && strcmp(word, "next") == 0 && negative == -7 &&
                        real == 2.5f);
    char text[] = "x=12;y=ab";
    // The stream covers the 9 characters only, not the terminator.
    FILE* m = fmemopen(text, strlen(text), "r");
    int x = 0;
    char y[4] = {};
    // The literal ';' in the first format is consumed, so the second scan starts at "y="; "%3s"
    // fits y[4].
    bool memory = m != nullptr && fscanf(m, "x=%d;", &x) == 1 && fscanf(m, "y=%3s", y) == 1;
    if (m != nullptr)
        fclose(m);
    check("fscanf memory", memory && x == 12 && strcmp(y, "ab") == 0);
    int a = 0, b = 0;
    check("sscanf", sscanf("3,4", "%d,%d", &a, &b) == 2 && a == 3 && b == 4);
    // With nothing to read on stdin, scanf returns EOF and leaves a at the 3 that sscanf stored.
    check("scanf", scanf("%d", &a) == EOF && a == 3);
}

// A firmware error is no count at all: a write-only file cannot be read.
void checkTransferErrors() {
    FILE* f = fopen("runtime_check.err", "wb");
    char buffer[8];
    // A stream opened "wb" cannot be read: fread returns 0 and sets the error flag rather than
    // returning some count.
    bool failed = f != nullptr && fread(buffer, 1, sizeof buffer, f) == 0 && ferror(f) != 0;
    if (f != nullptr) {
        // The error flag is cleared, and the write on the same stream must still succeed.
        clearerr(f);
        failed = failed && fwrite("ok", 1, 2, f) == 2;
        fclose(f);
    }
    remove("runtime_check.err");
    check("transfer error", failed);
}

void checkMemoryStream() {
    char buffer[16] = "abc";
    // In append mode fmemopen starts at the first NUL in the buffer, which is offset 3.
    FILE* m = fmemopen(buffer, sizeof buffer, "aw");
    // "45" gives "abc45"; the check expects SEEK_END to reach the 16-byte limit, where fputc finds
    // no room and returns EOF.
    bool ok = m != nullptr && ftell(m) == 3 && fprintf(m, "%d", 45) == 2 &&
              fseek(m, 0, SEEK_END) == 0 && fputc('x', m) == EOF && fclose(m) == 0;
    check("memory stream", ok && strcmp(buffer, "abc45") == 0, buffer);
}

[[noreturn]] void leave() {
    // exit from a nested call: the status 7 must reach the host as both the result and the exit
    // status.
    exit(7);
}

} // namespace

int main(int argc, char** argv) {
    // The handlers are registered before any check, so they run even if a later check misbehaves.
    atexit(handler1);
    atexit(handler2);
    atexit(handler3);
    checkStart(argc, argv);
    checkLibrary();
    checkHeap();
    checkFiles();
    checkMemoryStream();
    checkUnistd();
    checkScan();
    checkTransferErrors();
    // The host test collects the lines after this one, which must be the destructor and then the
    // handlers in reverse order.
    report("main done");
    leave();
}
