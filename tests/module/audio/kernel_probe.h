// Asks the kernel which of the sound engine's priorities are taken, and
// occupies one on purpose.
#pragma once

#include "vandro_firmware.h"

// True when a task could be created at prio: a probe task that ends at once
// takes it, so the priority is free again afterwards.
bool priorityFree(INT8U prio);

// Puts a task that only sleeps at prio; false if the priority was taken.
bool occupyPriority(INT8U prio);
void releasePriority(INT8U prio);
