// The main of a module of the conformance suites: runs the module's tests one
// after the other, each as the program it was written as (its main renamed
// to the entry entries.inc names), and says on the debug console when each begins and
// what it returned. A test that ends the module (a failed VERIFY aborts, a
// fault stops the run) leaves its "begin" without an "end": the runner on the
// host then starts the module again from the next test, which it names in
// conformance.start beside the module.
#include <runtime/debug.h>
#include <runtime/firmware.h>

#include <cstdio>

extern "C" {
#define CONFORMANCE_TEST(index, entry, name) int entry(int, char**);
#include "entries.inc"
#undef CONFORMANCE_TEST
}

namespace {

struct Entry {
    int index;
    const char* name;
    int (*run)(int, char**);
};

const Entry entries[] = {
#define CONFORMANCE_TEST(index, entry, name) {index, name, entry},
#include "entries.inc"
#undef CONFORMANCE_TEST
};

int firstToRun() {
    int first = 0;
    if (std::FILE* f = std::fopen("conformance.start", "r")) {
        if (std::fscanf(f, "%d", &first) != 1)
            first = 0;
        std::fclose(f);
    }
    return first;
}

} // namespace

int main(int, char** argv) {
    int first = firstToRun();
    for (const Entry& e : entries) {
        if (e.index < first)
            continue;
        debug_printf("\n@@conformance begin %d %s\n", e.index, e.name);
        char* args[] = {argv[0], nullptr};
        int status = e.run(1, args);
        std::fflush(stdout);
        std::fflush(stderr);
        debug_printf("\n@@conformance end %d %d\n", e.index, status);
        // A wait of one tick: the simulator's watchdog then times each test
        // on its own.
        OSTimeDly(1);
    }
    return 0;
}
