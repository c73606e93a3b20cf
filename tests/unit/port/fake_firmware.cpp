#include "fake_firmware.h"

#include "runtime/firmware.h"
#include "runtime/heap.h"

#include <cstdlib>
#include <ctime>

FakeFirmware fw;

// Blocks still held are released as the runtime does at exit.
void resetFakeFirmware() {
    for (void* block : fw.heapBlocks) {
        std::free(block);
    }
    fw = FakeFirmware();
}

extern "C" uint32_t OSTimeGet(void) {
    return fw.ticks;
}

extern "C" uint32_t OSCPUSaveSR(void) {
    return 0;
}

extern "C" void OSCPURestoreSR(uint32_t) {}

extern "C" void OSTimeDly(uint16_t ticks) {
    fw.delays.push_back(ticks);
    fw.ticks += ticks;
}

// The runtime's exit on another task: these tests run on one task only.
extern "C" void _exit_if_asked(void) {}

extern "C" void kbd_get_status(void* status) {
    fw.keyReads++;
    uint32_t* masks = static_cast<uint32_t*>(status); // pressed, released, held
    masks[0] = 0;
    masks[1] = 0;
    masks[2] = fw.keys;
}

extern "C" int sys_judge_event(void*) {
    fw.judgeCalls++;
    return fw.judgeResult;
}

extern "C" void* LCDGetFB(void) {
    return fw.framebuffer.data();
}

extern "C" void LCDFlushFB(void) {
    fw.flushes++;
    fw.flushed = fw.framebuffer;
}

extern "C" int Tp_Get_Pos(TP_POS* position) {
    fw.touchReads++;
    position->x = fw.touch.x;
    position->y = fw.touch.y;
    position->pressed = fw.touch.pressed ? 1 : 0;
    return position->pressed;
}

extern "C" void* _malloc(size_t numbytes) {
    if (fw.failing.count(++fw.allocations) != 0) {
        return nullptr;
    }
    void* block = std::malloc(numbytes);
    fw.heapBlocks.insert(block);
    fw.allocationSizes.push_back(numbytes);
    return block;
}

extern "C" void _free(void* region) {
    if (region == nullptr) {
        return;
    }
    // A block the heap never handed out would corrupt the firmware's heap.
    if (fw.heapBlocks.erase(region) == 0) {
        std::abort();
    }
    std::free(region);
}

// The runtime's clock: 10,000 units per kernel tick, modulo 2^32. The port's
// sources are compiled with clock renamed to this.
extern "C" clock_t vandro_fake_clock(void) noexcept {
    return static_cast<clock_t>(static_cast<uint32_t>(fw.ticks * 10000u));
}
