// Wave-out: 8000 Hz mono, 100 ms buffers whose samples count up from
// buffer * 1000. Prints the tick at which each write returns; a gap after the
// fourth buffer makes one underrun; the volume halves while the first buffer
// plays, so the second one starts at half volume.
#include "firmware.h"

namespace {

constexpr u32 kFrames = 800;
short buffer[kFrames];

void fill(int n) {
    for (u32 i = 0; i < kFrames; ++i)
        buffer[i] = static_cast<short>(n * 1000 + i);
}

} // namespace

extern "C" int AppMain(const u16*, void*) {
    waveout_args bad = {8000, 12, 1, 30};
    check(waveout_open(&bad) == 0, "a 12-bit format is refused");
    waveout_args args = {8000, 16, 1, 30};
    void* device = waveout_open(&args);
    check(device != 0, "waveout_open gives a handle");
    check(waveout_open(&args) == 0, "the device opens once at a time");
    checkEqual(static_cast<u32>(waveout_write(reinterpret_cast<void*>(0x1234), buffer, 2)),
               static_cast<u32>(-1), "a made-up handle is refused");

    for (int n = 1; n <= 5; ++n) {
        if (n == 3)
            SYSSetVolume(15);
        if (n == 5)
            OSTimeDly(50); // the queue runs dry: one underrun
        fill(n);
        waveout_write(device, buffer, sizeof buffer);
        printf("wrote %d at tick %u\n", n, OSTimeGet());
    }
    waveout_close(device);
    printf("closed at tick %u\n", OSTimeGet());
    return failures;
}
