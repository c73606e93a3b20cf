/* The module's entry and its exit handling. */
#ifndef RUNTIME_ENTRY_H
#define RUNTIME_ENTRY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The shape of every entry in the range that initterm takes and in _atexit_table: a function with
   no arguments and no result. */
typedef void (*_initterm_fn)(void);

int32_t AppMain(const uint16_t* respath, void* unknown);
int32_t DLLMain(void);
void initterm(_initterm_fn* beg, _initterm_fn* end);
void init_bss(void);
char* _app_path_init(const char* inPath);

extern _initterm_fn* _atexit_table;
extern uint32_t _atexit_count;
extern int32_t _libc_exit_status;

#ifdef __cplusplus
}
#endif

#endif
