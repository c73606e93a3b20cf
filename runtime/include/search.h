/*
 * The module's <search.h>: picolibc's, and the linear searches it lacks
 * (runtime/lsearch.cpp).
 */
#ifndef RUNTIME_SEARCH_H
#define RUNTIME_SEARCH_H

#include_next <search.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* lfind(const void* key, const void* base, size_t* count, size_t size,
            int (*compare)(const void*, const void*));
void* lsearch(const void* key, void* base, size_t* count, size_t size,
              int (*compare)(const void*, const void*));

#ifdef __cplusplus
}
#endif

#endif
