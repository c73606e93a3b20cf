// A failed assert: its message goes to the firmware's debug console, whatever
// the standard streams do (it is the last word of a dying module), and the
// module aborts, after a SIGABRT handler if the program installed one.
#include "runtime/debug.h"

#include <assert.h>
#include <signal.h>
#include <stdlib.h>

extern "C" {

void __assert_func(const char* file, int line, const char* function, const char* expression) {
    if (function != nullptr)
        debug_printf("Assertion failed: %s, file %s, line %d, function %s\n", expression, file,
                     line, function);
    else
        debug_printf("Assertion failed: %s, file %s, line %d\n", expression, file, line);
    raise(SIGABRT);
    abort();
}

} // extern "C"
