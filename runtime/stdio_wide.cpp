// Wide characters written to the runtime's byte streams: each is written as
// its multibyte sequence in the module's locale (wcrtomb), which is what a
// reader of the file sees from glibc too. The streams stay byte-oriented
// (fwide answers so). Wide formatting (fwprintf, swprintf) is not here: the
// C library the runtime builds on has no wide format engine.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

// <wchar.h> makes these macros of fputwc; the functions are defined too.
#undef putwc
#undef putwc_unlocked

extern "C" {

wint_t fputwc(wchar_t c, FILE* stream) {
    char bytes[MB_LEN_MAX];
    mbstate_t state;
    memset(&state, 0, sizeof state);
    const size_t length = wcrtomb(bytes, c, &state);
    if (length == static_cast<size_t>(-1)) {
        errno = EILSEQ;
        return WEOF;
    }
    return fwrite(bytes, 1, length, stream) == length ? static_cast<wint_t>(c) : WEOF;
}

wint_t putwc(wchar_t c, FILE* stream) {
    return fputwc(c, stream);
}

wint_t fputwc_unlocked(wchar_t c, FILE* stream) {
    return fputwc(c, stream);
}

wint_t putwc_unlocked(wchar_t c, FILE* stream) {
    return fputwc(c, stream);
}

int fputws(const wchar_t* text, FILE* stream) {
    for (; *text != L'\0'; ++text)
        if (fputwc(*text, stream) == WEOF)
            return -1;
    return 0;
}

int fputws_unlocked(const wchar_t* text, FILE* stream) {
    return fputws(text, stream);
}

} // extern "C"
