/*
 * Prints one greeting through C stdio and returns zero.
 */
#include <stdio.h>

int main(void) {
    printf("Hello, world\n");
    return 0;
}
