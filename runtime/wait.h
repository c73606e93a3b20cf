// Waiting for a change of state on a kernel semaphore: what pipes, select and
// poll block on (runtime/wait.cpp). A task that must wait makes a record with
// a kernel semaphore of its own and links one node per thing it watches into
// that thing's list, in the same critical section in which it found nothing
// ready, so that no change can come between. Whoever changes the thing wakes
// every task in its list, once each; a task woken or timed out unlinks its
// nodes and looks again.
#pragma once

#include <stdint.h>

struct _wait_record {
    void* wake; // the task's kernel semaphore
    bool signalled;
};

struct _wait_node {
    _wait_node* next;
    _wait_record* record;
};

// Waits forever.
constexpr uint32_t kWaitForever = ~uint32_t{0};

extern "C" {
// A record with a new kernel semaphore; false when the kernel has none left.
bool _wait_begin(_wait_record* record);
// Links node into list for record; the caller holds a critical section.
void _wait_watch(_wait_node** list, _wait_node* node, _wait_record* record);
// Sleeps until woken or `ticks` have passed (kWaitForever: no time-out), then
// unlinks the nodes from their lists (node i from lists[i]) and gives the
// semaphore back. On the main task, an exit on another task ends the wait
// and leaves main.
void _wait_sleep(_wait_record* record, uint32_t ticks, _wait_node** const* lists,
                 _wait_node* nodes, int count);
// Wakes every task that waits on list; called outside any critical section.
void _wait_wake_watchers(_wait_node** list);
// Milliseconds as the kernel's ticks (10 ms each) to wait for at least that
// long: rounded up, plus the tick under way.
uint32_t _wait_ticks(uint32_t milliseconds);
}
