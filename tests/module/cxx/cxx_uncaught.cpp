// An exception that no catch takes: the module ends through std::terminate
// and abort, and nothing after the throw runs.
#include <stdexcept>

#include "runtime/debug.h"

namespace {
void fail() {
    throw std::runtime_error("uncaught");
}
} // namespace

int main() {
    debug_printf("cxx: before\n");
    fail();
    debug_printf("cxx: after\n");
    return 0;
}
