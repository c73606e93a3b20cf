// The C++ library's record of a thread's exceptions (the language support's
// __cxa_eh_globals: those caught and being handled, the count of those thrown
// and not yet caught, and on ARM those being unwound), one per task. The
// library as built for this C library keeps one record for the whole
// program, so two threads handling exceptions at once took each other's:
// a rethrow in one threw the other's exception. Every module is linked with
// these in place of the library's two accessors (--wrap), which then never
// link. The record is thread-local: each SDL thread has its own
// (runtime/task_tls.cpp), and the tasks SDL did not start share the main
// task's.

namespace {

struct EhGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
    void* propagatingExceptions;
};

__thread EhGlobals _eh_globals;

} // namespace

extern "C" {

void* __wrap___cxa_get_globals_fast(void) {
    return &_eh_globals;
}

void* __wrap___cxa_get_globals(void) {
    return &_eh_globals;
}

} // extern "C"
