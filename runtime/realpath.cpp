// realpath and readlink. A name resolves as fopen resolves it (the current
// folder, '/' or '\' as separators, "." and ".." folded away) to the
// firmware's absolute path, "A:\..." without a last separator; the name must
// exist. The console's file system has no symbolic links: readlink finds
// none to read.
#include "runtime/file.h"
#include "runtime/heap.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PATH_MAX
#define PATH_MAX 4096
#endif

namespace {

char* failWith(int error) {
    errno = error;
    return nullptr;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Every folder the name passes through exists (a name that goes into a
// missing folder and back out with ".." names nothing): 0, or the errno.
int foldersExist(const char* path) {
    char prefix[FILENAME_MAX + 2];
    size_t length = strlen(path);
    for (size_t i = 1; i < length && i < sizeof prefix; ++i) {
        if (!isSeparator(path[i]) || isSeparator(path[i - 1]) || path[i - 1] == ':')
            continue;
        memcpy(prefix, path, i);
        prefix[i] = '\0';
        struct stat info;
        if (stat(prefix, &info) != 0)
            return ENOENT;
        if (!S_ISDIR(info.st_mode))
            return ENOTDIR;
    }
    return 0;
}

} // namespace

extern "C" {

char* realpath(const char* path, char* resolved) {
    if (path == nullptr)
        return failWith(EINVAL);
    if (path[0] == '\0')
        return failWith(ENOENT);
    if (int error = foldersExist(path))
        return failWith(error);
    // With a separator at its end, a last "." or ".." folds away as any other.
    char folded[FILENAME_MAX + 2];
    if (snprintf(folded, sizeof folded, "%s\\", path) >= static_cast<int>(sizeof folded))
        return failWith(ENAMETOOLONG);
    char* full = _file_path(folded);
    if (full == nullptr)
        return failWith(path[0] == '/' || path[0] == '\\' ? ENOENT : ENOMEM);
    size_t length = strlen(full);
    while (length > 3 && full[length - 1] == '\\')
        full[--length] = '\0';
    struct stat info;
    if (stat(full, &info) != 0) {
        _free(full);
        return failWith(ENOENT);
    }
    if (length + 1 > PATH_MAX) {
        _free(full);
        return failWith(ENAMETOOLONG);
    }
    if (resolved == nullptr)
        return full;
    memcpy(resolved, full, length + 1);
    _free(full);
    return resolved;
}

ssize_t readlink(const char* path, char* buf, size_t size) {
    (void)buf;
    (void)size;
    struct stat info;
    if (path == nullptr) {
        errno = EFAULT;
        return -1;
    }
    if (stat(path, &info) != 0)
        return -1;
    errno = EINVAL;
    return -1;
}

// glibc's: realpath into a new block.
char* canonicalize_file_name(const char* path) {
    return realpath(path, nullptr);
}

} // extern "C"
