// Readiness of descriptors and the wait select and poll share. A file (and
// a standard stream) never makes a read or a write wait: it is always ready.
// A pipe's end is ready as its state says; a task with nothing ready sleeps
// until one of the pipes it watches changes or its time runs out.
#include "ready.h"

#include "lock.h"
#include "runtime/firmware.h"
#include "stdio_internal.h"

#include <stdio.h>

extern "C" {
// A pipe's state and waiters (runtime/pipe.cpp); weak: without pipe() there
// are no pipe streams.
int _pipe_state(FILE* stream) __attribute__((weak));
_wait_node** _pipe_waiters(FILE* stream) __attribute__((weak));

int _fd_readiness(int fd, _wait_node*** waiters) {
    *waiters = nullptr;
    int32_t flags = 0;
    FILE* stream = _fd_stream(fd, &flags);
    if (stream == nullptr)
        return -1;
    if (runtime::isStandard(stream) || stream->type != _file_type_pipe)
        return kReadyRead | kReadyWrite | kReadyData;
    *waiters = _pipe_waiters(stream);
    return _pipe_state(stream);
}

void _ready_watch(_ready_scan* scan, _wait_node** list) {
    if (list == nullptr || scan->watched >= 64)
        return;
    for (int i = 0; i < scan->watched; ++i)
        if (scan->lists[i] == list)
            return;
    scan->lists[scan->watched++] = list;
}

int _ready_wait(_ready_scan* scan, uint32_t ticks) {
    const uint32_t deadline = OSTimeGet() + ticks;
    for (;;) {
        uint32_t left = ticks;
        if (ticks != kWaitForever) {
            left = deadline - OSTimeGet();
            if (left > ticks)
                left = 0;
        }
        _wait_record record;
        bool canWait = left != 0 && _wait_begin(&record);
        _wait_node nodes[64];
        {
            runtime::CriticalSection lock;
            scan->watched = 0;
            int ready = scan->scan(scan->context, scan);
            if (ready != 0 || !canWait) {
                if (canWait) {
                    uint8_t err;
                    OSSemDel(record.wake, 1, &err);
                }
                return ready;
            }
            for (int i = 0; i < scan->watched; ++i)
                _wait_watch(scan->lists[i], &nodes[i], &record);
        }
        _wait_sleep(&record, left, scan->lists, nodes, scan->watched);
    }
}

} // extern "C"
