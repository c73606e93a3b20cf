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

/* What the GNU gettext family of configure checks (AM_GNU_GETTEXT) looks for
   to take the C library's gettext as GNU's, as it does with glibc: these two
   macros, or, in older checks, the two variables below. */
#define __USE_GNU_GETTEXT 1
#define __GNU_GETTEXT_SUPPORTED_REVISION(major) ((major) == 0 || (major) == 1 ? 1 : -1)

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

/* Counts catalogues loaded (never any) and lists the domains bound to a
   folder (none kept); configure checks link against them. */
extern int _nl_msg_cat_cntr;
extern int* _nl_domain_bindings;

#ifdef __cplusplus
}
#endif

#endif
