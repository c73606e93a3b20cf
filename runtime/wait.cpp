// Waiting for a change of state: see wait.h. The semaphore is posted once at
// most: the first waker marks the record signalled, later ones pass it by. A
// task whose time-out ended its sleep after a waker had marked it takes that
// post before it gives the semaphore back, so that no post reaches a
// semaphore that is gone.
#include "wait.h"

#include "lock.h"
#include "runtime/exit_task.h"
#include "runtime/firmware.h"

namespace {

constexpr uint8_t kNoError = 0;
constexpr uint8_t kDeleteAlways = 1;
constexpr uint32_t kLongestPend = 0xFFFF; // the kernel's time-out is 16 bits wide
constexpr uint32_t kTickMs = 10;
// Wakers collected per pass; a list longer than this is emptied in passes.
constexpr int kBatch = 8;

void unlink(_wait_node** list, _wait_node* node) {
    for (_wait_node** at = list; *at != nullptr; at = &(*at)->next) {
        if (*at == node) {
            *at = node->next;
            return;
        }
    }
}

// True when a post woke the task, false when the time-out ended the sleep.
bool pend(void* sem, uint32_t ticks) {
    const bool forever = ticks == kWaitForever;
    const uint32_t deadline = OSTimeGet() + ticks;
    for (;;) {
        uint32_t step = 0; // the kernel's "no time-out"
        if (!forever) {
            const uint32_t left = deadline - OSTimeGet();
            if (left == 0 || left > ticks)
                return false;
            step = left < kLongestPend ? left : kLongestPend;
        }
        uint8_t err = kNoError;
        OSSemPend(sem, static_cast<uint16_t>(step), &err);
        if (err == kNoError)
            return true;
    }
}

} // namespace

extern "C" {

bool _wait_begin(_wait_record* record) {
    record->signalled = false;
    record->wake = OSSemCreate(0);
    return record->wake != nullptr;
}

void _wait_watch(_wait_node** list, _wait_node* node, _wait_record* record) {
    node->record = record;
    node->next = *list;
    *list = node;
}

void _wait_sleep(_wait_record* record, uint32_t ticks, _wait_node** const* lists,
                 _wait_node* nodes, int count) {
    int mainTask = _exit_wait_begin(record->wake);
    bool posted = ticks == 0 ? false : pend(record->wake, ticks);
    bool signalled;
    {
        runtime::CriticalSection lock;
        for (int i = 0; i < count; ++i)
            unlink(lists[i], &nodes[i]);
        signalled = record->signalled;
        record->signalled = true; // no waker posts from now on
    }
    if (signalled && !posted)
        pend(record->wake, kWaitForever);
    uint8_t err;
    OSSemDel(record->wake, kDeleteAlways, &err);
    _exit_wait_end(mainTask);
}

void _wait_wake_watchers(_wait_node** list) {
    for (;;) {
        void* wake[kBatch];
        int n = 0;
        {
            runtime::CriticalSection lock;
            while (*list != nullptr && n < kBatch) {
                _wait_node* node = *list;
                *list = node->next;
                if (!node->record->signalled) {
                    node->record->signalled = true;
                    wake[n++] = node->record->wake;
                }
            }
        }
        // Last: a woken task runs at once if it outranks the caller.
        for (int i = 0; i < n; ++i)
            OSSemPost(wake[i]);
        if (n < kBatch)
            return;
    }
}

// Rounded up, and one more for the tick under way, of which any part may be
// left: the wait lasts at least what was asked, and less than a tick more.
uint32_t _wait_ticks(uint32_t milliseconds) {
    if (milliseconds == 0)
        return 0;
    return milliseconds / kTickMs + (milliseconds % kTickMs != 0 ? 1 : 0) + 1;
}

} // extern "C"
