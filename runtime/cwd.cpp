// The current folder: where relative names lead. It starts as the module's
// folder, and chdir moves it to any folder of drive A:. The module's folder
// itself stays known (_module_folder), as the one user's home.
#include "runtime/entry.h"
#include "runtime/file.h"
#include "runtime/firmware.h"
#include "runtime/heap.h"
#include "stdio_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

// The module's folder, kept the first time the current folder moves.
char* _home_copy;

bool onDriveA(const char* path) {
    return (path[0] == 'A' || path[0] == 'a') && path[1] == ':' && path[2] == '\\';
}

} // namespace

extern "C" {

const char* _module_folder(void) {
    if (_home_copy != nullptr)
        return _home_copy;
    return _app_path != nullptr ? _app_path : "";
}

int chdir(const char* path) {
    if (path == nullptr) {
        errno = EFAULT;
        return -1;
    }
    if (_app_path == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    // With a separator at its end, a last "." or ".." folds away as any other.
    char folder[FILENAME_MAX];
    if (snprintf(folder, sizeof folder, "%s\\", path) >= static_cast<int>(sizeof folder)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    char* resolved = _file_path(folder);
    if (resolved == nullptr || !onDriveA(resolved)) {
        _free(resolved);
        errno = ENOENT;
        return -1;
    }
    // The folder's text with one separator at its end, as _app_path keeps it.
    size_t length = strlen(resolved);
    while (length > 3 && resolved[length - 1] == '\\')
        resolved[--length] = '\0';
    int kind = length == 3 ? FSYS_ATTRIBUTE_FOLDER : _name_kind(resolved);
    int error = kind == 0 ? ENOENT : kind != FSYS_ATTRIBUTE_FOLDER ? ENOTDIR : 0;
    if (error == 0 && length + 2 > _APP_PATH_SIZE)
        error = ENAMETOOLONG;
    if (error == 0 && _home_copy == nullptr) {
        _home_copy = static_cast<char*>(_malloc(strlen(_app_path) + 1));
        if (_home_copy == nullptr)
            error = ENOMEM;
        else
            strcpy(_home_copy, _app_path);
    }
    if (error != 0) {
        _free(resolved);
        errno = error;
        return -1;
    }
    memcpy(_app_path, resolved, length);
    if (_app_path[length - 1] != '\\')
        _app_path[length++] = '\\';
    _app_path[length] = '\0';
    _free(resolved);
    return 0;
}

// The current folder without its last separator, as a POSIX path has it
// (A:\ keeps its own).
char* getcwd(char* buf, size_t size) {
    const char* folder = _app_path != nullptr ? _app_path : "";
    size_t length = strlen(folder);
    if (length > 3 && folder[length - 1] == '\\')
        --length;
    char* given = buf;
    if (buf == nullptr) {
        size = size != 0 ? size : length + 1;
        buf = static_cast<char*>(_malloc(size));
        if (buf == nullptr) {
            errno = ENOMEM;
            return nullptr;
        }
    }
    if (size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    if (length + 1 > size) {
        if (buf != given)
            _free(buf);
        errno = ERANGE;
        return nullptr;
    }
    memcpy(buf, folder, length);
    buf[length] = '\0';
    return buf;
}

// glibc's: the current folder in a new block (PWD is not consulted: the
// runtime keeps the folder itself).
char* get_current_dir_name(void) {
    return getcwd(nullptr, 0);
}

} // extern "C"
