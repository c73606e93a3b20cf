// Memory-bound: a number of rounds (600, or the number in the module's name),
// each filling the framebuffer pixel by pixel, copying it to a second frame in
// blocks of eight words and back a word at a time: 320x240x32 frames moved
// between two buffers. Prints the bytes loaded and stored.
#include "bench_program.h"

namespace {

constexpr u32 kWords = 320 * 240;
constexpr u32 kBytes = kWords * 4;

} // namespace

extern "C" int AppMain(const u16* path, void*) {
    const u32 rounds = countFromName(path, 600);
    u32* fb = LCDGetFB();
    u32* back = static_cast<u32*>(malloc(kBytes));
    if (!fb || !back) {
        printf("bench memory: no frame to work on\n");
        return 1;
    }
    for (u32 r = 0; r < rounds; ++r) {
        fillFrame(fb, kWords, r << 8, 0x010203);
        copyFrameBlocks(back, fb, kWords);
        copyFrameWords(fb, back, kWords);
    }
    // A pixel the last round filled, to see the copies happened.
    const u32 last = rounds - 1;
    const u32 want = (last << 8) + 0x010203 * ((kWords - 1) / 8);
    const bool intact = fb[kWords - 1] == want && back[kWords - 1] == want;
    free(back);
    // Fill stores a frame; each copy loads one and stores one.
    const unsigned long long traffic = 5ull * kBytes * rounds;
    printf("bench rounds %u traffic %llu bytes %s\n", rounds, traffic, intact ? "ok" : "WRONG");
    return intact ? 0 : 1;
}
