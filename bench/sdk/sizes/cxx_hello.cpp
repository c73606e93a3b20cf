/*
 * Prints one greeting with printf from cstdio and returns zero.
 */
#include <cstdio>

int main() {
    std::printf("Hello, world\n");
    return 0;
}
