#pragma once

#include <cstdint>

namespace vandro::sim::layout {

// Where things live in the console's address space. Guest RAM is one block;
// everything outside it faults.
constexpr uint32_t kRamBase = 0x10000000;
constexpr uint32_t kRamSize = 0x04000000; // 64 MiB, up to 0x14000000

// Firmware-owned code: the few instructions the firmware itself runs in the
// guest (returns from AppMain and from task bodies).
constexpr uint32_t kFirmwareText = 0x10000000;
constexpr uint32_t kAppReturnStub = kFirmwareText;      // where AppMain returns to
constexpr uint32_t kTaskReturnStub = kFirmwareText + 8; // where a task body returns to
constexpr uint32_t kReturnStubSize = 8;
// Firmware-owned data handed to the module: converted texts, handles.
constexpr uint32_t kTextBuffer = 0x10001000; // __to_locale_ansi's result
constexpr uint32_t kTextBufferSize = 0x1000;
constexpr uint32_t kModulePathText = 0x10002000; // AppMain's UTF-16LE path
constexpr uint32_t kModulePathSize = 0x1000;
constexpr uint32_t kEventBlocks = 0x10010000; // semaphore handles
constexpr uint32_t kEventBlockSize = 16;
constexpr uint32_t kEventCount = 256;
constexpr uint32_t kFileBlocks = 0x10020000; // file handles
constexpr uint32_t kFileBlockSize = 64;
constexpr uint32_t kSearchBlocks = 0x10028000; // folder search handles
constexpr uint32_t kSearchBlockSize = 64;
constexpr uint32_t kWaveOutBlock = 0x10030000; // the wave-out device handle
constexpr uint32_t kDeviceBlocks = 0x10034000; // handles of our devices (clock, random)
constexpr uint32_t kDeviceBlockSize = 16;

constexpr uint32_t kFramebuffer = 0x10100000;
constexpr uint32_t kPanelWidth = 320;
constexpr uint32_t kPanelHeight = 240;
constexpr uint32_t kFramebufferPitch = kPanelWidth * 4;
constexpr uint32_t kFramebufferSize = kFramebufferPitch * kPanelHeight;

// The main task's stack grows down from the top of this area.
constexpr uint32_t kMainStackArea = 0x10200000;
constexpr uint32_t kMainStackAreaSize = 0x00600000;
// Unmapped for the CPU: a main task that overflows its stack faults here.
constexpr uint32_t kMainStackGuard = kMainStackArea - 0x10000;
constexpr uint32_t kMainStackGuardSize = 0x10000;

constexpr uint32_t kHeapBase = 0x10800000;
constexpr uint32_t kHeapAreaSize = 0x03000000; // up to the module

constexpr uint32_t kModuleBase = 0x13800000;
constexpr uint32_t kModuleAreaSize = kRamBase + kRamSize - kModuleBase;

} // namespace vandro::sim::layout
