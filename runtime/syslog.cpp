// The system log: the console has no log daemon, so each message goes to the
// firmware's debug console, where a developer reads it, as one line
// "ident: message" ("ident[pid]: message" with LOG_PID). %m is strerror(errno)
// as glibc gives it. LOG_PERROR writes the line to stderr too.
#include "runtime/debug.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

extern "C" char* program_invocation_short_name;

namespace {

const char* _log_ident;
int _log_option;
int _log_mask = 0xff;

// The format with every %m replaced by the error's text (and %% kept).
void expandErrors(const char* format, int error, char* into, size_t size) {
    size_t used = 0;
    for (const char* at = format; *at != '\0' && used + 1 < size; ++at) {
        if (at[0] == '%' && at[1] == 'm') {
            for (const char* text = strerror(error); *text != '\0' && used + 1 < size; ++text) {
                // A '%' of the text must stay itself when formatted.
                if (*text == '%' && used + 2 < size)
                    into[used++] = '%';
                into[used++] = *text;
            }
            ++at;
            continue;
        }
        if (at[0] == '%' && at[1] == '%' && used + 2 < size) {
            into[used++] = *at++;
        }
        into[used++] = *at;
    }
    into[used] = '\0';
}

} // namespace

extern "C" {

void openlog(const char* ident, int option, int facility) {
    (void)facility;
    _log_ident = ident;
    _log_option = option;
}

void closelog(void) {
    _log_ident = nullptr;
    _log_option = 0;
}

int setlogmask(int mask) {
    const int old = _log_mask;
    if (mask != 0)
        _log_mask = mask;
    return old;
}

void vsyslog(int priority, const char* format, va_list args) {
    if ((_log_mask & LOG_MASK(LOG_PRI(priority))) == 0)
        return;
    const int error = errno;
    char expanded[256];
    expandErrors(format, error, expanded, sizeof expanded);
    char message[320];
    vsnprintf(message, sizeof message, expanded, args);
    const char* ident = _log_ident != nullptr ? _log_ident : program_invocation_short_name;
    if (ident == nullptr)
        ident = "module";
    char line[400];
    if (_log_option & LOG_PID)
        snprintf(line, sizeof line, "%s[%d]: %s\n", ident, static_cast<int>(getpid()), message);
    else
        snprintf(line, sizeof line, "%s: %s\n", ident, message);
    debug_printf("%s", line);
    if (_log_option & LOG_PERROR)
        fputs(line, stderr);
    errno = error;
}

void syslog(int priority, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}

} // extern "C"
