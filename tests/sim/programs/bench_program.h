// What the benchmark programs share: the module's file name picks the amount
// of work, so the host side can size a run without rebuilding the program.
#pragma once

#include "firmware.h"

extern "C" {
// bench_loops.S: hand-written loops, so that a run's instruction count does not
// depend on the compiler.
u32 computeLoop(u32 iterations, u32 seed);
void fillFrame(u32* to, u32 words, u32 first, u32 step);   // words: a multiple of 8
void copyFrameBlocks(u32* to, const u32* from, u32 words); // a multiple of 8, ldm/stm
void copyFrameWords(u32* to, const u32* from, u32 words);  // a multiple of 4, ldr/str
}

// The number after the last '-' of the module's name ("bench_compute-5000"
// gives 5000), or `otherwise` when the name carries none.
u32 countFromName(const u16* path, u32 otherwise);

// True when the module's name contains `part` ("bench_av-cpu-20" has "-cpu").
bool nameHas(const u16* path, const char* part);
