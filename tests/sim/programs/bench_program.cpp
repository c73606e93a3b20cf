/*
 * Reads a benchmark's parameters from the module's name as scenarioName gives it: countFromName
 * parses the digits after the last '-', and nameHas looks for a substring.
 */
#include "bench_program.h"

u32 countFromName(const u16* path, u32 otherwise) {
    const char* name = scenarioName(path);
    const char* digits = 0;
    for (const char* p = name; *p; ++p)
        if (*p == '-')
            digits = p + 1;
    // With no dash, or a name ending in '-', the default is used. "bench_av-cpu" also falls back,
    // since "cpu" is no number, and so does an explicit 0.
    if (!digits || !*digits)
        return otherwise;
    u32 n = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9')
            return otherwise;
        n = n * 10 + static_cast<u32>(*p - '0');
    }
    return n > 0 ? n : otherwise;
}

bool nameHas(const u16* path, const char* part) {
    const char* name = scenarioName(path);
    // Tries each start position in turn. The inner loop stops at the name's end, because the
    // terminator never equals a non-zero character of part.
    for (const char* start = name; *start; ++start) {
        u32 i = 0;
        while (part[i] && start[i] == part[i])
            ++i;
        if (!part[i])
            return true;
    }
    return false;
}
