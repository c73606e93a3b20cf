// The queue every lock of the module waits in (see runtime/thread.h): a
// count, and the tasks waiting for a unit in the order they came, each on a
// kernel semaphore of its own.
#include "lock.h"
#include "runtime/exit_task.h"
#include "runtime/firmware.h"
#include "runtime/thread.h"

struct _waiter {
    _waiter* next;
    void* wake;
    _thread* thread; // null for a task not started as a thread
    bool granted;    // a post handed this waiter its unit
    bool cancelled;  // the queue went away
};

namespace {

constexpr uint8_t kNoError = 0;
constexpr uint8_t kDeleteAlways = 1;
constexpr uint32_t kLongestPend = 0xFFFF; // the kernel's time-out is 16 bits wide

void append(_wait_queue* queue, _waiter* waiter) {
    waiter->next = nullptr;
    if (queue->last != nullptr)
        queue->last->next = waiter;
    else
        queue->first = waiter;
    queue->last = waiter;
}

void remove(_wait_queue* queue, _waiter* waiter) {
    _waiter* previous = nullptr;
    for (_waiter* w = queue->first; w != nullptr; previous = w, w = w->next) {
        if (w != waiter)
            continue;
        if (previous != nullptr)
            previous->next = w->next;
        else
            queue->first = w->next;
        if (queue->last == w)
            queue->last = previous;
        return;
    }
}

void setWaiting(_waiter* waiter, _wait_queue* queue) {
    if (waiter->thread != nullptr) {
        waiter->thread->waitingOn = queue;
        waiter->thread->waiter = queue != nullptr ? waiter : nullptr;
    }
}

// Takes the first waiter off the queue and signals it with `granted` or a
// failure. In a critical section. Last: the woken task runs at once if it
// outranks the caller, even inside the critical section, and its record is
// left alone from then on.
void wakeFirst(_wait_queue* queue, bool granted) {
    _waiter* waiter = queue->first;
    queue->first = waiter->next;
    if (queue->first == nullptr)
        queue->last = nullptr;
    setWaiting(waiter, nullptr);
    if (granted)
        waiter->granted = true;
    else
        waiter->cancelled = true;
    OSSemPost(waiter->wake);
}

// Sleeps on the waiter's kernel semaphore until it is signalled or `ticks`
// have passed (forever when ticks is _WAIT_FOREVER). True when the sleep
// took a signal.
bool sleepOn(_waiter* waiter, uint32_t ticks) {
    const bool forever = ticks == _WAIT_FOREVER;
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
        OSSemPend(waiter->wake, static_cast<uint16_t>(step), &err);
        if (err == kNoError)
            return true;
    }
}

} // namespace

extern "C" {

void _wait_forget(_thread* thread) {
    runtime::CriticalSection lock;
    if (thread->waitingOn != nullptr)
        remove(thread->waitingOn, thread->waiter);
    thread->waitingOn = nullptr;
    thread->waiter = nullptr;
}

void _wait_init(_wait_queue* queue, uint32_t count) {
    queue->count = count;
    queue->first = nullptr;
    queue->last = nullptr;
}

int _wait_take(_wait_queue* queue, uint32_t ticks, void (*queued)(void* arg), void* arg) {
    _waiter waiter{};
    waiter.thread = _thread_current();
    {
        runtime::CriticalSection lock;
        if (queue->count > 0) {
            --queue->count;
            return _WAIT_TAKEN;
        }
        if (ticks == 0)
            return _WAIT_TIMED_OUT;
    }
    // A thread sleeps on its own kernel semaphore, any other task on one made
    // for this wait.
    waiter.wake = waiter.thread != nullptr ? waiter.thread->wake : OSSemCreate(0);
    if (waiter.wake == nullptr)
        return _WAIT_NO_SEMAPHORE;
    bool isQueued = false;
    {
        runtime::CriticalSection lock;
        // A post may have come meanwhile.
        if (queue->count > 0) {
            --queue->count;
            waiter.granted = true;
        } else {
            append(queue, &waiter);
            setWaiting(&waiter, queue);
            isQueued = true;
        }
    }
    // The main task's wait ends early when another task calls exit; it then
    // leaves main below, once the waiter is off the queue.
    int mainTask = 0;
    if (isQueued) {
        if (queued != nullptr)
            queued(arg);
        mainTask = _exit_wait_begin(waiter.wake);
        const bool tookSignal = sleepOn(&waiter, ticks);
        bool signalled;
        {
            runtime::CriticalSection lock;
            signalled = waiter.granted || waiter.cancelled;
            if (!signalled)
                remove(queue, &waiter);
            setWaiting(&waiter, nullptr);
        }
        // Signalled after the time-out had ended the sleep: the thread's own
        // semaphore must not keep the signal for its next wait.
        if (signalled && !tookSignal && waiter.thread != nullptr) {
            uint8_t err;
            OSSemPend(waiter.wake, 0, &err);
        }
    }
    if (waiter.thread == nullptr) {
        uint8_t err;
        OSSemDel(waiter.wake, kDeleteAlways, &err);
    }
    _exit_wait_end(mainTask);
    if (waiter.cancelled)
        return _WAIT_RELEASED;
    return waiter.granted ? _WAIT_TAKEN : _WAIT_TIMED_OUT;
}

void _wait_give(_wait_queue* queue) {
    runtime::CriticalSection lock;
    if (queue->first == nullptr)
        ++queue->count;
    else
        wakeFirst(queue, true);
}

int _wait_wake_one(_wait_queue* queue) {
    runtime::CriticalSection lock;
    if (queue->first == nullptr)
        return 0;
    wakeFirst(queue, true);
    return 1;
}

// The queue is emptied first: a woken task that outranks us runs at once,
// and may already wait again.
void _wait_wake_all(_wait_queue* queue) {
    runtime::CriticalSection lock;
    _waiter* waiter = queue->first;
    queue->first = nullptr;
    queue->last = nullptr;
    while (waiter != nullptr) {
        _waiter* next = waiter->next;
        setWaiting(waiter, nullptr);
        waiter->granted = true;
        OSSemPost(waiter->wake);
        waiter = next;
    }
}

void _wait_release(_wait_queue* queue) {
    runtime::CriticalSection lock;
    while (queue->first != nullptr)
        wakeFirst(queue, false);
}

} // extern "C"
