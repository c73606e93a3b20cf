/*
 * Prints one greeting through std::cout and std::endl and returns zero.
 */
#include <iostream>

int main() {
    std::cout << "Hello, world" << std::endl;
    return 0;
}
