/* A C hello world, for the module-size benchmark (bench/posix). */
#include <stdio.h>

int main(void) {
    printf("Hello, world!\n");
    return 0;
}
