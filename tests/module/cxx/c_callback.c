/* C code between a C++ caller and a C++ callback that throws: built with
   unwind tables, as any C code a throw is to cross must be. */
#include "c_callback.h"

int c_visit(const int* items, int count, int (*visit)(int item)) {
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += visit(items[i]);
    return sum;
}
