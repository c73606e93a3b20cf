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

#include "runtime/file.h"

extern "C" int serial_putc(int c);

namespace {

void report(const char* format, ...) {
    char line[160] = "runtime: ";
    const size_t prefix = strlen(line);
    va_list args;
    va_start(args, format);
    vsnprintf(line + prefix, sizeof line - prefix, format, args);
    va_end(args);
    for (const char* c = line; *c != '\0'; ++c)
        serial_putc(*c);
    serial_putc('\n');
}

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
    Witness() : value(42) {}
    ~Witness() { report("destructor"); }
};
Witness witness;
int initialised = 5; // .data
int zeroed;          // .bss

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
    check("argv", argc == 1 && argv[0] != nullptr && strstr(argv[0], "runtime_check.app"));
    size_t length = _app_path != nullptr ? strlen(_app_path) : 0;
    check("directory", length > 0 && strncmp(argv[0], _app_path, length) == 0 &&
                           (_app_path[length - 1] == '/' || _app_path[length - 1] == '\\'));
}

void checkLibrary() {
    errno = 0;
    check("errno", strtol("99999999999", nullptr, 10) == LONG_MAX && errno == ERANGE);
    char text[64];
    snprintf(text, sizeof text, "%d %s %.2f %x", -12, "ab", 2.5, 255u);
    check("snprintf", strcmp(text, "-12 ab 2.50 ff") == 0, text);
    check("printf", printf("%s", "nowhere") == -1 && puts("nowhere") == -1);
    check("clock", clock() != static_cast<clock_t>(-1) && time(nullptr) == -1);
}

void checkHeap() {
    char* kept = static_cast<char*>(malloc(100));
    char* zeros = static_cast<char*>(calloc(10, 10));
    bool zeroed = zeros != nullptr && zeros[0] == 0 && zeros[99] == 0;
    char* grown = static_cast<char*>(realloc(kept, 1000));
    check("heap", kept != nullptr && zeroed && grown != nullptr);
    char* dup = strdup("picolibc allocates through the tracked heap too");
    check("strdup", dup != nullptr);
    static void* forgotten[50]; // never freed: AppMain gives them back
    for (int i = 0; i < 50; ++i)
        forgotten[i] = malloc(static_cast<size_t>(16 + i));
}

void checkFiles() {
    FILE* out = fopen("runtime_check.tmp", "wb");
    bool wrote = out != nullptr && fwrite("0123456789", 1, 10, out) == 10 &&
                 fprintf(out, "%s", "ab") == 2 && fclose(out) == 0;
    check("write", wrote);
    FILE* in = fopen("sub/../runtime_check.tmp", "rb");
    char buffer[16] = {};
    bool read = in != nullptr && fread(buffer, 4, 4, in) == 3 && feof(in) != 0 &&
                fseek(in, 10, SEEK_SET) == 0 && feof(in) == 0 && fgetc(in) == 'a' &&
                ftell(in) == 11 && fclose(in) == 0;
    check("read", read && memcmp(buffer, "0123456789ab", 12) == 0, buffer);
    struct stat info;
    check("stat", stat("runtime_check.tmp", &info) == 0 && info.st_size == 12 && info.st_mode == 1);
    check("stat drive", stat("A:", &info) == 0 && info.st_mode == 16);
    check("missing", fopen("no_such_file", "rb") == nullptr);
    check("rename", rename("runtime_check.tmp", "runtime_check.moved") == 0 &&
                        stat("runtime_check.tmp", &info) != 0);
    int fd = open("runtime_check.moved", O_RDONLY);
    FILE* again = fd >= 0 ? fdopen(fd, "r") : nullptr;
    check("descriptor", fd == 0 && again != nullptr && fileno(again) == 0 &&
                            fdopen(fd, "w") == nullptr && fgetc(again) == '0');
    if (again != nullptr)
        fclose(again);
    check("remove",
          remove("runtime_check.moved") == 0 && fopen("runtime_check.moved", "rb") == nullptr);
    check("serial", fopen("COM0", "w") == _serial && fclose(_serial) == 0);
}

void checkMemoryStream() {
    char buffer[16] = "abc";
    FILE* m = fmemopen(buffer, sizeof buffer, "aw");
    bool ok = m != nullptr && ftell(m) == 3 && fprintf(m, "%d", 45) == 2 &&
              fseek(m, 0, SEEK_END) == 0 && fputc('x', m) == EOF && fclose(m) == 0;
    check("memory stream", ok && strcmp(buffer, "abc45") == 0, buffer);
}

[[noreturn]] void leave() {
    exit(7);
}

} // namespace

int main(int argc, char** argv) {
    atexit(handler1);
    atexit(handler2);
    atexit(handler3);
    checkStart(argc, argv);
    checkLibrary();
    checkHeap();
    checkFiles();
    checkMemoryStream();
    report("main done");
    leave();
}
