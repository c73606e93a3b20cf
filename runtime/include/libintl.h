/*
 * The module's <libintl.h>: the gettext family with no catalogue behind it.
 * Every lookup answers its key (the singular or plural text as the count
 * asks), so a program built with translations runs untranslated
 * (runtime/libintl.cpp).
 */
#ifndef RUNTIME_LIBINTL_H
#define RUNTIME_LIBINTL_H

/* As glibc's does: programs take setlocale and LC_ALL from here. */
#include <locale.h>

#ifdef __cplusplus
extern "C" {
#endif

char* gettext(const char* msgid);
char* dgettext(const char* domain, const char* msgid);
char* dcgettext(const char* domain, const char* msgid, int category);
char* ngettext(const char* msgid, const char* plural, unsigned long n);
char* dngettext(const char* domain, const char* msgid, const char* plural, unsigned long n);
char* dcngettext(const char* domain, const char* msgid, const char* plural, unsigned long n,
                 int category);
char* textdomain(const char* domain);
char* bindtextdomain(const char* domain, const char* folder);
char* bind_textdomain_codeset(const char* domain, const char* codeset);

#ifdef __cplusplus
}
#endif

#endif
