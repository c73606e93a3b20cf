#include "kernel_probe.h"

namespace {

const INT8U prioritySelf = 0xFF;
const int stackWords = 512;
const int priorities = 8;

// One stack per priority: a probe may not have ended before the next starts.
OS_STK stacks[priorities][stackWords];

void endAtOnce(void*) {
    OSTaskDel(prioritySelf);
}

void sleepForEver(void*) {
    for (;;) {
        OSTimeDly(1000);
    }
}

bool start(void (*body)(void*), INT8U prio) {
    if (prio >= priorities) {
        return false;
    }
    return OSTaskCreate(body, nullptr, &stacks[prio][stackWords - 1], prio) == OS_ERR_NONE;
}

} // namespace

bool priorityFree(INT8U prio) {
    bool free = start(endAtOnce, prio);
    // The probe outranks the caller; a tick later it has surely ended.
    OSTimeDly(1);
    return free;
}

bool occupyPriority(INT8U prio) {
    return start(sleepForEver, prio);
}

void releasePriority(INT8U prio) {
    OSTaskDel(prio);
}
