// Operations on names: each name is resolved as fopen resolves it. Failures
// give -1 with errno as POSIX has it; the firmware only says yes or no, so
// the reason is found by asking what the names are.
#include "resolved_name.h"
#include "runtime/firmware.h"
#include "stdio_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fail(int error) {
    errno = error;
    return -1;
}

// What the folder that would hold `path` is: FSYS_ATTRIBUTE_FOLDER, a file, or 0 when missing.
int parentKind(const char* path) {
    const char* last = strrchr(path, '\\');
    if (last == nullptr)
        return FSYS_ATTRIBUTE_FOLDER;
    size_t length = static_cast<size_t>(last - path);
    char parent[FILENAME_MAX];
    if (length + 2 > sizeof parent)
        return 0;
    memcpy(parent, path, length);
    // A drive's root keeps its separator.
    if (length == 2 && parent[1] == ':')
        parent[length++] = '\\';
    parent[length] = '\0';
    if (length == 3 && parent[1] == ':')
        return FSYS_ATTRIBUTE_FOLDER;
    return _name_kind(parent);
}

// Why a new name could not be made at `path`.
int creationError(const char* path) {
    if (_name_kind(path) != 0)
        return EEXIST;
    switch (parentKind(path)) {
    case 0:
        return ENOENT;
    case FSYS_ATTRIBUTE_FOLDER:
        return EACCES;
    default:
        return ENOTDIR;
    }
}

// Whether the folder holds anything but "." and "..".
bool holdsEntries(const char* folder) {
    char pattern[FILENAME_MAX];
    if (snprintf(pattern, sizeof pattern, "%s\\*", folder) >= static_cast<int>(sizeof pattern))
        return true;
    fsys_find_t record;
    void* search = fsys_findfirst(pattern, &record);
    if (search == nullptr)
        return false;
    bool found = false;
    do {
        found = strcmp(record.name, ".") != 0 && strcmp(record.name, "..") != 0;
    } while (!found && fsys_findnext(search, &record) == 0);
    fsys_findclose(search);
    return found;
}

} // namespace

extern "C" {

int mkdir(const char* path, mode_t mode) {
    (void)mode;
    if (path == nullptr)
        return fail(EFAULT);
    if (path[0] == '\0')
        return fail(ENOENT);
    runtime::ResolvedName name(path);
    if (fsys_mkdir(name.get()) == 0)
        return 0;
    return fail(creationError(name.get()));
}

int rmdir(const char* path) {
    if (path == nullptr)
        return fail(EFAULT);
    runtime::ResolvedName name(path);
    switch (_name_kind(name.get())) {
    case 0:
        return fail(ENOENT);
    case FSYS_ATTRIBUTE_FOLDER:
        break;
    default:
        return fail(ENOTDIR);
    }
    if (holdsEntries(name.get()))
        return fail(ENOTEMPTY);
    return fsys_remove(name.get()) == 0 ? 0 : fail(EBUSY);
}

int remove(const char* filename) {
    if (filename == nullptr)
        return -1;
    runtime::ResolvedName name(filename);
    return fsys_remove(name.get());
}

int rename(const char* oldpath, const char* newpath) {
    if (oldpath == nullptr || newpath == nullptr)
        return -1;
    runtime::ResolvedName from(oldpath);
    runtime::ResolvedName to(newpath);
    int r = fsys_rename(from.get(), to.get());
    if (r != 0)
        errno = 1;
    return r;
}

} // extern "C"
