// The program's name as it was started: program_invocation_name is argv[0]
// (the module file's path), program_invocation_short_name what follows its
// last separator; the console's paths take '\' as well as '/'. They are set
// before any other constructor runs, from the argv the entry prepares, and
// only in a module that uses them (or err, error, getopt...): the others
// carry none of this.
#include <errno.h>
#include <stdlib.h>

extern "C" {

extern char* _main_argv[2];

char* program_invocation_name;
char* program_invocation_short_name;
}

namespace {

char* afterLastSeparator(const char* path) {
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at)
        if (*at == '/' || *at == '\\')
            name = at + 1;
    return const_cast<char*>(name);
}

__attribute__((constructor(101))) void recordProgramName() {
    program_invocation_name = _main_argv[0];
    program_invocation_short_name =
        _main_argv[0] != nullptr ? afterLastSeparator(_main_argv[0]) : nullptr;
}

} // namespace
