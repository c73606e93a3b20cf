// Scriptable stand-ins for the firmware services and the tracked heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

struct FakeFirmware {
    uint32_t ticks = 0;
    std::vector<uint16_t> delays; // each OSTimeDly argument
    uint32_t keys = 0;            // what kbd_get_status reports as held
    int keyReads = 0;
    int judgeResult = 0;
    int judgeCalls = 0;
    std::vector<uint8_t> framebuffer = std::vector<uint8_t>(320 * 240 * 4, 0xAB);
    int flushes = 0;
    std::vector<uint8_t> flushed; // the framebuffer as the last flush found it
    // What Tp_Get_Pos reports: the finger's place in panel pixels, while pressed.
    struct {
        bool pressed = false;
        uint16_t x = 0, y = 0;
    } touch;
    int touchReads = 0;

    int allocations = 0;   // heap allocations asked for so far
    std::set<int> failing; // which of them (counted from 1) fail
    std::set<void*> heapBlocks;
    std::vector<size_t> allocationSizes;
};

// Reset before every test by the fixtures.
extern FakeFirmware fw;

// Also releases the heap blocks still held, as the runtime does at exit.
void resetFakeFirmware();
