// Folders as the C library lists them, over the firmware's folder search
// (fsys_findfirst, fsys_findnext, fsys_findclose): a DIR holds one search of
// the folder's every name, begun at opendir, and the entry readdir hands out.
#include "runtime/firmware.h"
#include "runtime/heap.h"
#include "stdio_internal.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

struct _dir_t {
    char pattern[FILENAME_MAX + 2];
    void* search;      // null once the search has ended (or found nothing)
    bool waiting;      // record holds an entry readdir has not handed out yet
    long position;     // entries handed out since the search began
    fsys_find_t record;
    struct dirent entry;
};

namespace {

// Begins the search again from the first entry.
void begin(DIR* dir) {
    dir->search = fsys_findfirst(dir->pattern, &dir->record);
    dir->waiting = dir->search != nullptr;
    dir->position = 0;
}

void end(DIR* dir) {
    if (dir->search != nullptr)
        fsys_findclose(dir->search);
    dir->search = nullptr;
    dir->waiting = false;
}

} // namespace

extern "C" {

DIR* opendir(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    char* path = _file_path(name);
    const char* folder = path != nullptr ? path : name;
    int kind = _name_kind(folder);
    if (kind != FSYS_ATTRIBUTE_FOLDER) {
        _free(path);
        errno = kind == 0 ? ENOENT : ENOTDIR;
        return nullptr;
    }
    auto* dir = static_cast<DIR*>(_malloc(sizeof(DIR)));
    if (dir == nullptr) {
        _free(path);
        errno = ENOMEM;
        return nullptr;
    }
    size_t length = strlen(folder);
    const char* separator = length > 0 && folder[length - 1] == '\\' ? "" : "\\";
    int written = snprintf(dir->pattern, sizeof dir->pattern, "%s%s*", folder, separator);
    _free(path);
    if (written < 0 || static_cast<size_t>(written) >= sizeof dir->pattern) {
        _free(dir);
        errno = ENAMETOOLONG;
        return nullptr;
    }
    begin(dir);
    return dir;
}

struct dirent* readdir(DIR* dir) {
    if (dir == nullptr) {
        errno = EBADF;
        return nullptr;
    }
    if (!dir->waiting) {
        if (dir->search == nullptr || fsys_findnext(dir->search, &dir->record) != 0) {
            end(dir);
            return nullptr;
        }
    }
    dir->waiting = false;
    struct dirent* entry = &dir->entry;
    ++dir->position;
    entry->d_ino = static_cast<ino_t>(dir->position);
    entry->d_off = dir->position;
    entry->d_reclen = sizeof *entry;
    entry->d_type = dir->record.attributes == FSYS_ATTRIBUTE_FOLDER ? DT_DIR : DT_REG;
    size_t length = strnlen(dir->record.name, sizeof entry->d_name - 1);
    memcpy(entry->d_name, dir->record.name, length);
    entry->d_name[length] = '\0';
    return entry;
}

int readdir_r(DIR* dir, struct dirent* entry, struct dirent** result) {
    int saved = errno;
    errno = 0;
    struct dirent* next = readdir(dir);
    int error = errno;
    errno = saved;
    if (next == nullptr) {
        *result = nullptr;
        return error;
    }
    *entry = *next;
    *result = entry;
    return 0;
}

void rewinddir(DIR* dir) {
    if (dir == nullptr)
        return;
    end(dir);
    begin(dir);
}

long telldir(DIR* dir) {
    return dir != nullptr ? dir->position : -1;
}

// The search runs one way: a position is found again from the start.
void seekdir(DIR* dir, long position) {
    if (dir == nullptr || position < 0)
        return;
    rewinddir(dir);
    while (dir->position < position && readdir(dir) != nullptr) {
    }
}

int closedir(DIR* dir) {
    if (dir == nullptr) {
        errno = EBADF;
        return -1;
    }
    end(dir);
    _free(dir);
    return 0;
}

// A folder has no descriptor of its own.
int dirfd(DIR* dir) {
    (void)dir;
    errno = ENOTSUP;
    return -1;
}

} // extern "C"
