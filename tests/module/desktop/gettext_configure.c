/* The programs GNU gettext's configure check (AM_GNU_GETTEXT) links to
   decide that the C library has GNU gettext, as glibc has: the current
   form, which looks for __GNU_GETTEXT_SUPPORTED_REVISION and falls back to
   the library's variables, and the older form, which links them always.
   A program the check accepts is then built with ENABLE_NLS and takes
   setlocale and LC_ALL from <libintl.h> alone, as this file does. */
#include <libintl.h>

#include "desktop_check.h"

#ifndef __GNU_GETTEXT_SUPPORTED_REVISION
extern int _nl_msg_cat_cntr;
extern int* _nl_domain_bindings;
#define __GNU_GETTEXT_SYMBOL_EXPRESSION (_nl_msg_cat_cntr + *_nl_domain_bindings)
#else
#define __GNU_GETTEXT_SYMBOL_EXPRESSION 0
#endif
#ifndef __GNU_GETTEXT_SUPPORTED_REVISION
#define __GNU_GETTEXT_SUPPORTED_REVISION(major) ((major) == 0 ? 0 : -1)
#endif
typedef int gettextRevisionAtLeastOne[2 * (__GNU_GETTEXT_SUPPORTED_REVISION(0) >= 1) - 1];

int gettextConfigureCheck(void) {
    bindtextdomain("", "");
    int status = *gettext("") + *ngettext("", "", 0) + __GNU_GETTEXT_SYMBOL_EXPRESSION;
    /* What a program built with ENABLE_NLS does first. */
    const char* locale = setlocale(LC_ALL, "");
    textdomain("game");
    bindtextdomain("game", "locale");
    return status == 0 && locale != 0 && LC_MESSAGES != LC_ALL &&
           __GNU_GETTEXT_SUPPORTED_REVISION(1) == 1;
}

extern int _nl_msg_cat_cntr;
extern int* _nl_domain_bindings;

int gettextOlderConfigureCheck(void) {
    bindtextdomain("", "");
    return *gettext("") + *ngettext("", "", 0) + _nl_msg_cat_cntr + *_nl_domain_bindings == 0;
}
