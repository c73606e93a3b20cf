/* The tracked heap: every block the module allocates, recorded until it is freed. */
#ifndef RUNTIME_HEAP_H
#define RUNTIME_HEAP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _malloc_list_node {
    uint32_t size;
    void* region;
    struct _malloc_list_node* next;
} _malloc_list_node;

void* _malloc(size_t numbytes);
void* _calloc(size_t num, size_t size);
void* _realloc(void* region, size_t numbytes);
void _free(void* region);

int _memsys_init(void);
void _memsys_cleanup(void);
void _malloc_reclaim(void);
void* _malloc_list_add(void* region, uint32_t size);
size_t _malloc_block_size(void* region);

/* Blocks aligned past the heap's 8 bytes (runtime/memalign.cpp), tracked as
   any other; _aligned_free takes them and ordinary blocks alike. */
void* _aligned_malloc(size_t alignment, size_t size);
void _aligned_free(void* region);
/* The size asked for of an aligned block; 0 for any other. */
size_t _aligned_size_of(void* region);

#ifdef __cplusplus
}
#endif

#endif
