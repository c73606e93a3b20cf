// scandir and alphasort over opendir and readdir.
#include "runtime/heap.h"

#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Frees the first count copied entries, then the array that held their pointers.
void freeList(struct dirent** list, size_t count) {
    for (size_t i = 0; i < count; ++i)
        _free(list[i]);
    _free(list);
}

} // namespace

extern "C" {

int scandir(const char* name, struct dirent*** list, int (*filter)(const struct dirent*),
            int (*compare)(const struct dirent**, const struct dirent**)) {
    DIR* dir = opendir(name);
    if (dir == nullptr)
        return -1;
    struct dirent** found = nullptr;
    size_t count = 0, room = 0;
    bool full = false;
    // Each entry is copied into its own block, because readdir may reuse its storage on the next
    // call or on closedir.
    while (struct dirent* entry = readdir(dir)) {
        if (filter != nullptr && filter(entry) == 0)
            continue;
        if (count == room) {
            // The array doubles from 16 slots (16, 32, 64), so a 17th entry causes the second
            // reallocation.
            size_t more = room == 0 ? 16 : room * 2;
            auto* grown = static_cast<struct dirent**>(_realloc(found, more * sizeof *found));
            full = grown == nullptr;
            if (full)
                break;
            found = grown;
            room = more;
        }
        auto* copy = static_cast<struct dirent*>(_malloc(sizeof *entry));
        full = copy == nullptr;
        if (full)
            break;
        *copy = *entry;
        found[count++] = copy;
    }
    closedir(dir);
    // On a failed allocation every copy made so far is freed and *list is left unchanged.
    if (full) {
        freeList(found, count);
        errno = ENOMEM;
        return -1;
    }
    // With no entries, *list becomes null and 0 is returned. qsort hands compare pointers to the
    // array's elements, which are the struct dirent** it expects.
    if (count > 0 && compare != nullptr)
        qsort(found, count, sizeof *found,
              reinterpret_cast<int (*)(const void*, const void*)>(compare));
    *list = found;
    return static_cast<int>(count);
}

// Orders names by strcoll, so by the current locale's collation.
int alphasort(const struct dirent** a, const struct dirent** b) {
    return strcoll((*a)->d_name, (*b)->d_name);
}

} // extern "C"
