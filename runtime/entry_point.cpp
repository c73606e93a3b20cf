// The module's entry: the firmware calls AppMain with the module file's path.
// AppMain prepares the runtime, runs the program, and gives everything back
// before it returns, so that nothing the module held outlives it: neither the
// tasks it started nor a block of its heap.
#include "runtime/entry.h"
#include "runtime/file.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"
#include "tasks.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
// Bounds of .bss and of the constructor and destructor lists, from the link script.
extern uint32_t _fbss[];
extern uint32_t _end[];
extern _initterm_fn __CTOR_LIST__[];
extern _initterm_fn __CTOR_END__[];
extern _initterm_fn __DTOR_LIST__[];
extern _initterm_fn __DTOR_END__[];

int main(int argc, char** argv);

char* _app_path;
// main's arguments. The program's name is argv[0], set before the
// constructors run, for runtime/progname.cpp's to read.
char* _main_argv[2];
jmp_buf _libc_exit_jmp_buf;
int32_t _libc_exit_status;
_initterm_fn* _atexit_table;
uint32_t _atexit_count;
}

// Gives back the C++ library's own lasting blocks (the emergency pool from
// which an exception is thrown when the heap is full). This empty one stands
// in when the module does not link that part of the library, whose own
// definition then takes its place.
namespace __gnu_cxx {
__attribute__((weak)) void __freeres() {}
} // namespace __gnu_cxx

// Gives back the descriptor table (runtime/fcntl.cpp), the runtime's own
// bookkeeping, before the heap is looked at, so that only the program's
// streams left open count as its leaks. Set when the table is first made:
// a module that makes none links nothing of it.
extern "C" {
void (*_exit_release_descriptors)(void);
}

namespace {
// exit from an exit handler or a destructor comes back to AppMain, which goes
// on with those not yet run. _exit or _Exit: no more handlers or destructors.
bool _exit_quick;
// The next destructor of the list to run.
_initterm_fn* _dtor_next;
} // namespace

namespace {

constexpr uint32_t kAppPathSize = _APP_PATH_SIZE;

// The module's directory: the path up to and including its last separator.
char* recordDirectory(const char* path) {
    size_t length = 0;
    for (size_t i = 0; path[i] != '\0'; ++i)
        if (path[i] == '/' || path[i] == '\\')
            length = i + 1;
    auto* directory = static_cast<char*>(_malloc(kAppPathSize));
    if (directory == nullptr)
        return nullptr;
    // A directory that does not fit keeps its first 543 bytes.
    if (length >= kAppPathSize)
        length = kAppPathSize - 1;
    memcpy(directory, path, length);
    directory[length] = '\0';
    return directory;
}

// The module's path as byte text, in a block of the tracked heap.
char* copyPath(const uint16_t* respath) {
    size_t length = strlen(__to_locale_ansi(respath));
    auto* copy = static_cast<char*>(_malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    // The firmware's text may not outlive the allocation, so convert afresh.
    const char* text = __to_locale_ansi(respath);
    strncpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The destructors, then the exit handlers, last registered first. Each
// leaves its list before it runs, so that an exit from inside it goes on
// with the next one.
void runEnding() {
    for (;;) {
        _initterm_fn fn;
        if (_exit_quick)
            break;
        if (_dtor_next < __DTOR_END__)
            fn = *_dtor_next++;
        else if (_atexit_count > 0)
            fn = _atexit_table[--_atexit_count];
        else
            break;
        if (fn != nullptr)
            fn();
    }
    _atexit_count = 0;
    _free(_atexit_table);
    _atexit_table = nullptr;
}

[[noreturn]] void leave(int status, bool quick) {
    _libc_exit_status = status;
    _exit_quick = _exit_quick || quick;
    longjmp(_libc_exit_jmp_buf, 1);
}

} // namespace

extern "C" {

void init_bss(void) {
    for (uint32_t* word = _fbss; word < _end; ++word)
        *word = 0;
    FlushDCache();
    InvalidICache();
}

char* _app_path_init(const char* inPath) {
    _app_path = recordDirectory(inPath);
    return _app_path;
}

void initterm(_initterm_fn* beg, _initterm_fn* end) {
    for (; beg < end; ++beg)
        if (*beg != nullptr)
            (*beg)();
}

int32_t AppMain(const uint16_t* respath, void* unknown) {
    (void)unknown;
    init_bss();
    if (!_memsys_init())
        return 1;
    char* tempPath = copyPath(respath);
    if (tempPath == nullptr)
        return 1;
    _app_path = recordDirectory(tempPath);
    _main_argv[0] = tempPath;
    _exit_task_record_main();
    initterm(__CTOR_LIST__, __CTOR_END__);
    _dtor_next = __DTOR_LIST__;

    // volatile: the value must survive the long jump back from exit.
    volatile int32_t status;
    if (setjmp(_libc_exit_jmp_buf) == 0) {
        status = main(1, _main_argv);
    } else {
        status = _libc_exit_status;
    }

    runEnding();
    __gnu_cxx::__freeres();
    if (_exit_release_descriptors != nullptr)
        _exit_release_descriptors();
    // A task the program left running (an audio device never closed) would
    // go on in the blocks released below.
    _task_stop_all();
    _free(_app_path);
    _app_path = nullptr;
    _free(tempPath);
    _memsys_cleanup();
    return status;
}

int32_t DLLMain(void) {
    return 0;
}

void _exit_leave(int status, bool quick) {
    leave(status, quick);
}

// On a task other than the main one, the main task ends the module at its
// next wait point (runtime/exit_task.cpp).
void exit(int status) {
    if (!_task_is_main())
        _exit_from_task(status, false);
    leave(status, false);
}

// The module ends at once: no exit handler and no destructor runs, but its
// tasks are stopped and its memory released as ever.
void _exit(int status) {
    if (!_task_is_main())
        _exit_from_task(status, true);
    leave(status, true);
}

void _Exit(int status) {
    _exit(status);
}

int atexit(void (*fn)(void)) {
    auto* grown = static_cast<_initterm_fn*>(
        _realloc(_atexit_table, (_atexit_count + 1) * sizeof(_initterm_fn)));
    if (grown == nullptr)
        return -1;
    _atexit_table = grown;
    _atexit_table[_atexit_count++] = fn;
    return 0;
}

} // extern "C"
