// lfind and lsearch: a linear search of a table; lsearch appends the key
// when it is missing (the caller's table has room for it).
#include <search.h>
#include <string.h>

extern "C" {

void* lfind(const void* key, const void* base, size_t* count, size_t size,
            int (*compare)(const void*, const void*)) {
    const char* at = static_cast<const char*>(base);
    for (size_t i = 0; i < *count; ++i, at += size)
        if (compare(key, at) == 0)
            return const_cast<char*>(at);
    return nullptr;
}

void* lsearch(const void* key, void* base, size_t* count, size_t size,
              int (*compare)(const void*, const void*)) {
    void* found = lfind(key, base, count, size, compare);
    if (found != nullptr)
        return found;
    char* end = static_cast<char*>(base) + *count * size;
    memcpy(end, key, size);
    ++*count;
    return end;
}

} // extern "C"
