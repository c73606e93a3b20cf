// gettext without catalogues: every text is its own translation. The domain
// is remembered, so that textdomain answers what was set. A program's
// configure check (AM_GNU_GETTEXT) finds it as GNU gettext in the C library,
// as with glibc, through <libintl.h>'s macros or the two variables below.
#include <libintl.h>
#include <string.h>

namespace {

char _text_domain[64] = "messages";

char* plain(const char* text) {
    return const_cast<char*>(text);
}

} // namespace

extern "C" {

int _nl_msg_cat_cntr;
// glibc's list of bindings starts empty too; the checks that name it only
// link, but a read through it finds a 0 rather than a fault.
namespace {
int _nl_no_binding;
}
int* _nl_domain_bindings = &_nl_no_binding;

char* gettext(const char* msgid) {
    return plain(msgid);
}

char* dgettext(const char* domain, const char* msgid) {
    (void)domain;
    return plain(msgid);
}

char* dcgettext(const char* domain, const char* msgid, int category) {
    (void)domain;
    (void)category;
    return plain(msgid);
}

char* ngettext(const char* msgid, const char* plural, unsigned long n) {
    return plain(n == 1 ? msgid : plural);
}

char* dngettext(const char* domain, const char* msgid, const char* plural, unsigned long n) {
    (void)domain;
    return ngettext(msgid, plural, n);
}

char* dcngettext(const char* domain, const char* msgid, const char* plural, unsigned long n,
                 int category) {
    (void)domain;
    (void)category;
    return ngettext(msgid, plural, n);
}

char* textdomain(const char* domain) {
    if (domain != nullptr && domain[0] != '\0' && strlen(domain) < sizeof _text_domain)
        strcpy(_text_domain, domain);
    return _text_domain;
}

// No catalogue is ever read: the folder is accepted and given back.
char* bindtextdomain(const char* domain, const char* folder) {
    (void)domain;
    return plain(folder != nullptr ? folder : "");
}

char* bind_textdomain_codeset(const char* domain, const char* codeset) {
    (void)domain;
    return plain(codeset);
}

} // extern "C"
