// glob: the names that match a pattern, folder by folder, through opendir
// and fnmatch, sorted as glibc sorts them (strcmp) unless GLOB_NOSORT.
#include <dirent.h>
#include <errno.h>
#include <fnmatch.h>
#include <glob.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// State that the recursive expand calls share: the caller's flags and error callback, the glob_t
// being filled, and failure, which once nonzero (GLOB_NOSPACE or GLOB_ABORTED) stops every later
// expand and becomes glob's return value.
struct Search {
    int flags;
    int (*errfunc)(const char*, int);
    glob_t* found;
    int failure;
};

// Checks one path part only. With escapes on, a backslash hides the character after it, so "a\*"
// has no wildcard, but a backslash ending the part is looked at as itself.
bool hasMagic(const char* text, size_t length, bool escapes) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\\' && escapes && i + 1 < length) {
            ++i;
            continue;
        }
        if (text[i] == '*' || text[i] == '?' || text[i] == '[')
            return true;
    }
    return false;
}

// The list is grown to hold gl_offs leading slots, the names, the new one and a terminating null:
// with gl_offs 2 and gl_pathc 3, it gets 7 slots, the copy goes in slot 5 and the null in slot 6.
bool add(Search& s, const char* path, size_t length) {
    bool mark = false;
    struct stat status;
    // GLOB_MARK adds a '/' only to folders whose path does not already end in a separator.
    if ((s.flags & GLOB_MARK) && stat(path, &status) == 0 && S_ISDIR(status.st_mode))
        mark = length > 0 && path[length - 1] != '/' && path[length - 1] != '\\';
    char* copy = static_cast<char*>(malloc(length + (mark ? 2 : 1)));
    glob_t* g = s.found;
    char** list = static_cast<char**>(
        realloc(g->gl_pathv, (g->gl_offs + g->gl_pathc + 2) * sizeof(char*)));
    if (copy == nullptr || list == nullptr) {
        free(copy);
        // A grown list is kept even when the copy failed, so gl_pathv stays valid for globfree;
        // gl_pathc is unchanged.
        if (list != nullptr)
            g->gl_pathv = list;
        s.failure = GLOB_NOSPACE;
        return false;
    }
    memcpy(copy, path, length);
    if (mark)
        copy[length++] = '/';
    copy[length] = '\0';
    g->gl_pathv = list;
    list[g->gl_offs + g->gl_pathc++] = copy;
    list[g->gl_offs + g->gl_pathc] = nullptr;
    return true;
}

// `prefix` is the folder already matched (with its separator), `rest` the
// pattern still to match.
void expand(Search& s, const char* prefix, const char* rest) {
    if (s.failure != 0)
        return;
    const bool escapes = !(s.flags & GLOB_NOESCAPE);
    // The part runs to the next '/' or '\\'; when neither follows, this part names the results
    // themselves.
    size_t length = strcspn(rest, "/\\");
    const bool last = rest[length] == '\0';
    char path[600];
    const size_t used = strlen(prefix);
    if (!hasMagic(rest, length, escapes)) {
        // A plain part: taken as it is, if it exists.
        if (used + length + 1 >= sizeof path)
            return;
        memcpy(path, prefix, used);
        size_t at = used;
        for (size_t i = 0; i < length; ++i) {
            if (rest[i] == '\\' && escapes && i + 1 < length)
                ++i;
            path[at++] = rest[i];
        }
        path[at] = '\0';
        struct stat status;
        // The part is taken only if it exists.
        if (stat(at > 0 ? path : ".", &status) != 0)
            return;
        if (last) {
            add(s, path, at);
            return;
        }
        // The separator the pattern used is kept in the prefix for the next part.
        path[at++] = rest[length];
        path[at] = '\0';
        expand(s, path, rest + length + 1);
        return;
    }
    char part[256];
    // fnmatch needs the part null-terminated; a part of 256 bytes or more yields nothing.
    if (length >= sizeof part)
        return;
    memcpy(part, rest, length);
    part[length] = '\0';
    DIR* folder = opendir(used > 0 ? prefix : ".");
    if (folder == nullptr) {
        // A folder that cannot be opened aborts the whole search only when errfunc returns nonzero
        // or GLOB_ERR is set; otherwise this branch just yields nothing.
        if ((s.errfunc != nullptr && s.errfunc(used > 0 ? prefix : ".", errno) != 0) ||
            (s.flags & GLOB_ERR))
            s.failure = GLOB_ABORTED;
        return;
    }
    // Without GLOB_PERIOD, a leading dot must be matched by a literal dot, so "*" does not list
    // "." or "..".
    const int matching = (escapes ? 0 : FNM_NOESCAPE) | ((s.flags & GLOB_PERIOD) ? 0 : FNM_PERIOD);
    while (struct dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        if (fnmatch(part, name, matching) != 0)
            continue;
        const size_t nameLength = strlen(name);
        if (used + nameLength + 2 >= sizeof path)
            continue;
        memcpy(path, prefix, used);
        memcpy(path + used, name, nameLength + 1);
        if (last) {
            if (!add(s, path, used + nameLength))
                break;
            continue;
        }
        path[used + nameLength] = rest[length];
        path[used + nameLength + 1] = '\0';
        expand(s, path, rest + length + 1);
        if (s.failure != 0)
            break;
    }
    closedir(folder);
}

// qsort passes pointers to the array's elements, each a char*.
int byName(const void* a, const void* b) {
    return strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

} // namespace

extern "C" {

int glob(const char* pattern, int flags, int (*errfunc)(const char*, int), glob_t* found) {
    if (flags & (GLOB_ALTDIRFUNC | GLOB_BRACE | GLOB_TILDE | GLOB_TILDE_CHECK))
        return GLOB_NOSYS;
    // Without GLOB_APPEND, the count and list start empty; gl_offs is kept only with GLOB_DOOFFS.
    if (!(flags & GLOB_APPEND)) {
        found->gl_pathc = 0;
        found->gl_pathv = nullptr;
        if (!(flags & GLOB_DOOFFS))
            found->gl_offs = 0;
    }
    if (found->gl_pathv == nullptr) {
        // calloc leaves the offset slots and the terminator null, even if nothing matches.
        found->gl_pathv = static_cast<char**>(calloc(found->gl_offs + 1, sizeof(char*)));
        if (found->gl_pathv == nullptr)
            return GLOB_NOSPACE;
    }
    found->gl_flags = flags;
    // Only the names this call adds are counted as matches and sorted.
    const size_t before = found->gl_pathc;
    Search s = {flags, errfunc, found, 0};
    // A leading separator is a full path: the search starts at the root.
    char root[2] = {};
    const char* rest = pattern;
    // With a leading separator, the prefix starts as that separator and results are full paths;
    // otherwise the prefix is empty and expand lists ".".
    if (pattern[0] == '/' || pattern[0] == '\\') {
        root[0] = pattern[0];
        ++rest;
    }
    expand(s, root, rest);
    if (s.failure != 0)
        return s.failure;
    if (found->gl_pathc == before) {
        if (!(flags & GLOB_NOCHECK))
            return GLOB_NOMATCH;
        // GLOB_NOCHECK: the pattern itself, as given, is the one result.
        if (!add(s, pattern, strlen(pattern)))
            return GLOB_NOSPACE;
    }
    if (!(flags & GLOB_NOSORT))
        qsort(found->gl_pathv + found->gl_offs + before, found->gl_pathc - before, sizeof(char*),
              byName);
    return 0;
}

void globfree(glob_t* found) {
    if (found->gl_pathv == nullptr)
        return;
    // The names start after the gl_offs slots; the reset makes a second globfree do nothing.
    for (size_t i = 0; i < found->gl_pathc; ++i)
        free(found->gl_pathv[found->gl_offs + i]);
    free(found->gl_pathv);
    found->gl_pathv = nullptr;
    found->gl_pathc = 0;
}

} // extern "C"
