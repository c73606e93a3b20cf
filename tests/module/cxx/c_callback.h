#ifndef C_CALLBACK_H
#define C_CALLBACK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Calls visit for each item, in order; the sum of what it returned. */
int c_visit(const int* items, int count, int (*visit)(int item));

#ifdef __cplusplus
}
#endif

#endif
