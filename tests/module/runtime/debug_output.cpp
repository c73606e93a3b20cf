// Writes through every road to the debug console. Linked twice: as it is,
// where only debug_printf may be seen, and with the console's standard
// streams, where every line appears, in order.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "runtime/debug.h"

int main() {
    debug_printf("debug_printf %d\n", 1);
    printf("printf %s\n", "two");
    fprintf(stderr, "stderr %d\n", 3);
    fputs("fputs\n", stdout);
    puts("puts ends its line");
    putchar('p');
    putchar('\n');
    fwrite("fwrite\n", 1, 7, stdout);
    FILE* com = fopen("COM0", "w");
    fprintf(com, "COM0 %c\n", '7');
    fclose(com);
    errno = ENOENT;
    perror("perror");
    // What a standard stream reports back is part of what a program sees.
    int result = fprintf(stdout, "%s", "") == 0 ? 0 : 10;
    debug_printf("end %d\n", result);
    return result;
}
