/*
 * Prints the greeting by throwing a runtime_error when argc is positive and catching it in main.
 */
#include <cstdio>
#include <stdexcept>

static void fail(int n) {
    if (n > 0)
        throw std::runtime_error("Hello, world");
}

int main(int argc, char**) {
    try {
        fail(argc);
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
    }
    return 0;
}
