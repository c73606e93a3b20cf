// The kernel's names for what the audio port takes from the firmware. The
// services themselves are the runtime's import slots (runtime/firmware.h);
// the buffers come from the tracked heap (runtime/heap.h).
#ifndef VANDRO_FIRMWARE_H
#define VANDRO_FIRMWARE_H

#include <stdint.h>

#include "runtime/firmware.h"
#include "runtime/heap.h"

typedef uint8_t INT8U;
typedef uint16_t INT16U;
// A task's stack is an array of these; it grows downward.
typedef uint32_t OS_STK;
typedef uint32_t OS_CPU_SR;
// The firmware's semaphores are opaque handles.
typedef void OS_EVENT;

// The kernel's "no error" code, as its services report it.
#define OS_ERR_NONE 0u
// Option of OSSemDel: delete even while tasks are waiting.
#define OS_DEL_ALWAYS 1u

#endif
