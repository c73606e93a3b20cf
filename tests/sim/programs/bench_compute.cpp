// Compute-bound: arithmetic and branches in registers, a fixed number of
// iterations (20 million, or the number in the module's name), then return.
// Prints the iterations and a checksum, so the host side can relate the
// instructions to the work and see that the loop really ran.
#include "bench_program.h"

extern "C" int AppMain(const u16* path, void*) {
    const u32 iterations = countFromName(path, 20000000);
    const u32 sum = computeLoop(iterations, 0x2545F491);
    printf("bench iterations %u checksum %08x\n", iterations, sum);
    return 0;
}
