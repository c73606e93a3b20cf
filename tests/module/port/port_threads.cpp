// SDL's threads, locks and timers on the console's kernel, one case after
// another: each reports "case NAME pass" or "case NAME fail WHY". Times are
// measured in kernel ticks (OSTimeGet), which the simulator keeps exactly.
// At the end three threads are left running (one sleeping, one waiting on a
// semaphore, one on a mutex) and main returns without SDL_Quit: the runtime
// must stop them before it gives the heap back.
#include "SDL.h"
#include "SDL_thread.h"
#include "report.h"
#include "runtime/firmware.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Runs a fixed list of checks on SDL semaphores, mutexes, condition variables, threads and timers;
// each check returns true, or stores a reason through fail and returns false. main initialises
// only the timer subsystem, runs kCases in table order and reports each one, then leaves threads
// and a 10 ms timer alive. Several cases share file-level records (queue, gathering, race, family)
// that they reset at their start, so cases must run one after another. Tick bounds assume ten
// milliseconds per tick: 200 ms is expected as 19 or 20 ticks.
char why[120];

// The format attribute lets the compiler check each call's arguments against its printf-style
// format string.
bool fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Fills why, cut to 119 characters plus the terminator, and returns false so a case can end with
// return fail(...).
bool fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(why, sizeof why, format, args);
    va_end(args);
    return false;
}

// Unsigned Uint32 subtraction keeps the later differences right even if the tick count wraps
// between two reads.
Uint32 ticks() {
    return OSTimeGet();
}

// ---- semaphores ----

bool semaphoreTimesOut() {
    SDL_sem* sem = SDL_CreateSemaphore(0);
    const Uint32 before = ticks();
    // Nothing posts, so the wait can end only by timing out.
    const int result = SDL_SemWaitTimeout(sem, 200);
    const Uint32 slept = ticks() - before;
    SDL_DestroySemaphore(sem);
    if (result != SDL_MUTEX_TIMEDOUT)
        return fail("result %d", result);
    // 200 ms is 20 ticks; 19 is allowed because the wait may start partway through a tick.
    if (slept < 19 || slept > 20)
        return fail("slept %lu ticks for 200 ms", (unsigned long)slept);
    return true;
}

bool semaphoreTryWaitNeverWaits() {
    SDL_sem* sem = SDL_CreateSemaphore(0);
    const Uint32 before = ticks();
    const int empty = SDL_SemTryWait(sem);
    // A zero timeout must behave like a try-wait and return at once.
    const int zero = SDL_SemWaitTimeout(sem, 0);
    SDL_SemPost(sem);
    SDL_SemPost(sem);
    const Uint32 value = SDL_SemValue(sem);
    const int taken = SDL_SemTryWait(sem);
    const Uint32 left = SDL_SemValue(sem);
    // Every call above returns without blocking, so no tick should have passed.
    const Uint32 slept = ticks() - before;
    SDL_DestroySemaphore(sem);
    if (empty != SDL_MUTEX_TIMEDOUT || zero != SDL_MUTEX_TIMEDOUT)
        return fail("on an empty semaphore: %d and %d", empty, zero);
    if (value != 2 || taken != 0 || left != 1)
        return fail("value %lu, try %d, left %lu", (unsigned long)value, taken, (unsigned long)left);
    if (slept != 0)
        return fail("slept %lu ticks", (unsigned long)slept);
    return true;
}

struct Poster {
    SDL_sem* sem;
    Uint32 delayMs;
};

int postLater(void* data) {
    auto* poster = static_cast<Poster*>(data);
    // The 50 ms delay is 5 ticks, so main's wait should end after 4 to 6 ticks, far inside its
    // 5000 ms limit.
    SDL_Delay(poster->delayMs);
    SDL_SemPost(poster->sem);
    return 0;
}

bool semaphorePostEndsATimedWait() {
    Poster poster{SDL_CreateSemaphore(0), 50};
    SDL_Thread* thread = SDL_CreateThread(postLater, &poster);
    const Uint32 before = ticks();
    const int result = SDL_SemWaitTimeout(poster.sem, 5000);
    const Uint32 slept = ticks() - before;
    SDL_WaitThread(thread, nullptr);
    // The single post was consumed by main's wait, so the count must be back to 0.
    const Uint32 left = SDL_SemValue(poster.sem);
    SDL_DestroySemaphore(poster.sem);
    if (result != 0)
        return fail("result %d", result);
    if (slept < 4 || slept > 6)
        return fail("woke after %lu ticks, posted after 5", (unsigned long)slept);
    if (left != 0)
        return fail("value %lu after the wait", (unsigned long)left);
    return true;
}

// Waiters are served in the order they came, whatever their priority: the
// thread started last (the lowest priority) queues first.
struct Queue {
    // Each waiter writes its index here in the order it got the semaphore; -1 marks a slot nobody
    // filled.
    SDL_sem* sem;
    int order[3];
    int served;
};
Queue queue;

int waitInLine(void* data) {
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(data));
    // Index 0 sleeps 30 ms, 1 sleeps 20 ms and 2 sleeps 10 ms, so 2 reaches the semaphore first
    // and 0 last.
    SDL_Delay(static_cast<Uint32>(10 + 10 * (2 - index)));
    SDL_SemWait(queue.sem);
    queue.order[queue.served++] = index;
    return 0;
}

bool semaphoreServesWaitersInOrder() {
    queue = Queue{SDL_CreateSemaphore(0), {-1, -1, -1}, 0};
    SDL_Thread* threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = SDL_CreateThread(waitInLine, reinterpret_cast<void*>(intptr_t{i}));
    SDL_Delay(50); // all three wait now: 2 first, then 1, then 0
    for (int i = 0; i < 3; ++i) {
        SDL_SemPost(queue.sem);
        // The pause lets the woken waiter record itself before the next post wakes another.
        SDL_Delay(10);
    }
    for (SDL_Thread* t : threads)
        SDL_WaitThread(t, nullptr);
    SDL_DestroySemaphore(queue.sem);
    if (queue.served != 3 || queue.order[0] != 2 || queue.order[1] != 1 || queue.order[2] != 0)
        return fail("%d served, in the order %d %d %d", queue.served, queue.order[0],
                    queue.order[1], queue.order[2]);
    return true;
}

// ---- mutexes ----

struct Contender {
    SDL_mutex* mutex;
    // volatile because main reads it in a loop-free sequence while the other thread writes it; the
    // reads must not be merged.
    volatile int got;
    int unlockResult;
};

int takeMutex(void* data) {
    auto* c = static_cast<Contender*>(data);
    // The new thread does not hold the mutex, so this unlock must fail with -1.
    c->unlockResult = SDL_mutexV(c->mutex); // not the holder: refused
    SDL_mutexP(c->mutex);
    c->got = 1;
    SDL_mutexV(c->mutex);
    return 0;
}

bool mutexIsRecursive() {
    Contender c{SDL_CreateMutex(), 0, 0};
    // Three locks by the same thread must all succeed, which is only possible if the mutex counts
    // recursive holds.
    for (int i = 0; i < 3; ++i) {
        if (SDL_mutexP(c.mutex) != 0)
            return fail("lock %d failed", i);
    }
    SDL_Thread* thread = SDL_CreateThread(takeMutex, &c);
    SDL_Delay(20);
    const int afterNone = c.got;
    SDL_mutexV(c.mutex);
    // After two of three unlocks main still holds the mutex once, so the contender must still be
    // blocked.
    SDL_mutexV(c.mutex);
    SDL_Delay(20);
    const int afterTwo = c.got;
    SDL_mutexV(c.mutex);
    SDL_Delay(20);
    const int afterThree = c.got;
    SDL_WaitThread(thread, nullptr);
    // All three holds were released, so another unlock must be refused with -1.
    const int extra = SDL_mutexV(c.mutex);
    SDL_DestroyMutex(c.mutex);
    if (c.unlockResult != -1)
        return fail("another thread unlocked it: %d", c.unlockResult);
    if (afterNone || afterTwo || !afterThree)
        return fail("taken after 0, 2, 3 unlocks: %d %d %d", afterNone, afterTwo, afterThree);
    if (extra != -1)
        return fail("an unlock too many gave %d", extra);
    return true;
}

// ---- condition variables ----

struct Gathering {
    SDL_mutex* mutex;
    SDL_cond* cond;
    int waiting;
    int woken;
    bool go;
};
Gathering gathering;

int waitForSignal(void*) {
    SDL_mutexP(gathering.mutex);
    ++gathering.waiting;
    // The loop covers a thread that arrives after go was set and any wake-up without a broadcast.
    while (!gathering.go)
        SDL_CondWait(gathering.cond, gathering.mutex);
    ++gathering.woken;
    SDL_mutexV(gathering.mutex);
    return 0;
}

bool condBroadcastWakesEveryWaiter() {
    gathering = Gathering{SDL_CreateMutex(), SDL_CreateCond(), 0, 0, false};
    constexpr int kWaiters = 4;
    SDL_Thread* threads[kWaiters];
    for (SDL_Thread*& t : threads)
        t = SDL_CreateThread(waitForSignal, nullptr);
    // 20 ms lets all four waiters reach SDL_CondWait before the broadcast.
    SDL_Delay(20);
    SDL_mutexP(gathering.mutex);
    // Read under the mutex so the count cannot change while main sets go.
    const int waiting = gathering.waiting;
    gathering.go = true;
    SDL_CondBroadcast(gathering.cond);
    SDL_mutexV(gathering.mutex);
    for (SDL_Thread* t : threads)
        SDL_WaitThread(t, nullptr);
    SDL_DestroyCond(gathering.cond);
    SDL_DestroyMutex(gathering.mutex);
    if (waiting != kWaiters || gathering.woken != kWaiters)
        return fail("%d waiting, %d woken", waiting, gathering.woken);
    return true;
}

bool condSignalWakesOne() {
    gathering = Gathering{SDL_CreateMutex(), SDL_CreateCond(), 0, 0, false};
    SDL_Thread* threads[2];
    for (SDL_Thread*& t : threads)
        t = SDL_CreateThread(waitForSignal, nullptr);
    SDL_Delay(20);
    SDL_mutexP(gathering.mutex);
    gathering.go = true;
    SDL_CondSignal(gathering.cond);
    SDL_mutexV(gathering.mutex);
    // Gives the one woken thread time to increment woken; the other stays asleep in SDL_CondWait.
    SDL_Delay(20);
    const int afterOne = gathering.woken;
    // go is already true, so this second signal lets the remaining waiter leave and the joins
    // below can finish.
    SDL_CondSignal(gathering.cond);
    for (SDL_Thread* t : threads)
        SDL_WaitThread(t, nullptr);
    SDL_DestroyCond(gathering.cond);
    SDL_DestroyMutex(gathering.mutex);
    if (afterOne != 1)
        return fail("one signal woke %d", afterOne);
    return true;
}

bool condWaitTimesOut() {
    SDL_mutex* mutex = SDL_CreateMutex();
    SDL_cond* cond = SDL_CreateCond();
    SDL_mutexP(mutex);
    const Uint32 before = ticks();
    const int result = SDL_CondWaitTimeout(cond, mutex, 100);
    const Uint32 slept = ticks() - before;
    // Unlocking succeeds only if the timed-out wait took the mutex back before returning.
    const int relock = SDL_mutexV(mutex); // held again after the time-out
    SDL_DestroyCond(cond);
    SDL_DestroyMutex(mutex);
    if (result != SDL_MUTEX_TIMEDOUT || relock != 0)
        return fail("result %d, unlock %d", result, relock);
    // 100 ms is 10 ticks, with 9 allowed for a wait that starts partway through a tick.
    if (slept < 9 || slept > 10)
        return fail("slept %lu ticks for 100 ms", (unsigned long)slept);
    return true;
}

// ---- threads ----

struct Identity {
    Uint32 id;
    int err;
    char error[64];
};

int identify(void* data) {
    auto* me = static_cast<Identity*>(data);
    me->id = SDL_ThreadID();
    SDL_SetError("thread error %d", static_cast<int>(me->id));
    // The value overflows long, so strtol sets errno to ERANGE in the calling thread.
    strtol("99999999999999999999", nullptr, 10); // ERANGE in this thread's errno
    SDL_Delay(20);                             // main sets its own meanwhile
    me->err = errno;
    // Identity is zero-initialised and the copy stops one byte short, so the string stays
    // terminated.
    strncpy(me->error, SDL_GetError(), sizeof me->error - 1);
    return 42;
}

bool threadsHaveTheirOwnIdErrnoAndErrorText() {
    // Value-initialisation zeroes each error buffer, which the copy in identify relies on.
    Identity a{}, b{};
    SDL_SetError("main error");
    errno = 0;
    SDL_Thread* ta = SDL_CreateThread(identify, &a);
    SDL_Thread* tb = SDL_CreateThread(identify, &b);
    const Uint32 idA = SDL_GetThreadID(ta);
    const Uint32 idB = SDL_GetThreadID(tb);
    // Set while both threads run; if errno were shared, their ERANGE would overwrite it before
    // main reads it back.
    errno = EDOM;
    // The threads sleep 20 ms, so main's EDOM is in place before they store theirs.
    SDL_Delay(5);
    int statusA = 0, statusB = 0;
    SDL_WaitThread(ta, &statusA);
    SDL_WaitThread(tb, &statusB);
    const int mainErr = errno;
    char mainError[64];
    strncpy(mainError, SDL_GetError(), sizeof mainError - 1);
    mainError[sizeof mainError - 1] = '\0';
    const Uint32 self = SDL_ThreadID();
    // Each thread's own id must equal the id main got from its handle, and all three ids must
    // differ.
    if (a.id != idA || b.id != idB || idA == idB || idA == self || idB == self)
        return fail("ids main %lu, a %lu/%lu, b %lu/%lu", (unsigned long)self,
                    (unsigned long)a.id, (unsigned long)idA, (unsigned long)b.id,
                    (unsigned long)idB);
    if (SDL_GetThreadID(nullptr) != self)
        return fail("SDL_GetThreadID(NULL) is not the caller's");
    if (statusA != 42 || statusB != 42)
        return fail("statuses %d %d", statusA, statusB);
    if (a.err != ERANGE || b.err != ERANGE || mainErr != EDOM)
        return fail("errno a %d, b %d, main %d", a.err, b.err, mainErr);
    char expected[64];
    // Thread a's text contains its own id, so it cannot have come from thread b or from main.
    snprintf(expected, sizeof expected, "thread error %d", static_cast<int>(a.id));
    if (strcmp(a.error, expected) != 0 || strcmp(mainError, "main error") != 0)
        return fail("error texts '%s' and '%s'", a.error, mainError);
    return true;
}

// Threads run below the main task, the earliest started first.
struct Race {
    // Each thread adds '0' when it starts and its name letter when it wakes; three entries each,
    // six in all.
    char order[8];
    int length;
};
Race race;

// All three wake at the same tick: the earliest started runs first.
int runOnce(void* data) {
    race.order[race.length++] = '0';
    SDL_Delay(50);
    race.order[race.length++] = *static_cast<const char*>(data);
    return 0;
}

bool mainOutranksThreadsAndEarlierThreadsRunFirst() {
    race = Race{};
    static const char names[] = "abc";
    SDL_Thread* threads[3];
    // SDL_CreateThread waits until the thread has started; the thread's body
    // waits in turn until the main task waits (here, for the next thread).
    threads[0] = SDL_CreateThread(runOnce, const_cast<char*>(&names[0]));
    // The first thread's body must not have run yet, because main has not waited since creating
    // it.
    const int beforeMainWaits = race.length;
    for (int i = 1; i < 3; ++i)
        threads[i] = SDL_CreateThread(runOnce, const_cast<char*>(&names[i]));
    for (SDL_Thread* t : threads)
        SDL_WaitThread(t, nullptr);
    if (beforeMainWaits != 0)
        return fail("the thread ran before the main task waited");
    // The first three entries are the start marks; the last three show the wake order after the
    // shared 50 ms sleep.
    if (race.length != 6 || strncmp(race.order + 3, "abc", 3) != 0)
        return fail("ran in the order %.*s", race.length, race.order);
    return true;
}

// A thread's own threads run below it, even when a priority above it is
// free: the first thread's, given back before the parent starts its child.
struct Family {
    // go holds the parent back until the first thread has ended; childSaw starts at -1 so a child
    // that never ran is told apart from one that saw 0.
    SDL_sem* go;
    volatile int parentWentOn;
    int childSaw;
};
Family family;

int child(void*) {
    // Reads 1 only if the parent ran past SDL_CreateThread before the child got the processor.
    family.childSaw = family.parentWentOn;
    return 0;
}

int parent(void*) {
    SDL_SemWait(family.go);
    SDL_Thread* c = SDL_CreateThread(child, nullptr);
    family.parentWentOn = 1;
    SDL_WaitThread(c, nullptr);
    return 0;
}

// Declared ahead because the family case starts it before its definition below.
int returnAtOnce(void*);

bool threadsStartedByAThreadRunBelowIt() {
    family = Family{SDL_CreateSemaphore(0), 0, -1};
    SDL_Thread* first = SDL_CreateThread(returnAtOnce, nullptr);
    SDL_Thread* p = SDL_CreateThread(parent, nullptr);
    // Joining first gives its priority back before the parent, released by the post below, starts
    // its child.
    SDL_WaitThread(first, nullptr);
    SDL_SemPost(family.go);
    SDL_WaitThread(p, nullptr);
    SDL_DestroySemaphore(family.go);
    if (family.childSaw != 1)
        return fail("the child ran before its parent went on (saw %d)", family.childSaw);
    return true;
}

int sleepForever(void*) {
    for (;;)
        SDL_Delay(100);
    return 0;
}

int returnAtOnce(void*) {
    return 7;
}

// Every thread's stack comes back when it is joined or killed: run with a
// heap far smaller than all their stacks together.
bool stacksComeBackWhenThreadsEnd() {
    // A hundred create-and-join rounds must each return 7 without running out of stack memory.
    for (int i = 0; i < 100; ++i) {
        SDL_Thread* t = SDL_CreateThread(returnAtOnce, nullptr);
        if (t == nullptr)
            return fail("thread %d not created: %s", i, SDL_GetError());
        int status = 0;
        SDL_WaitThread(t, &status);
        if (status != 7)
            return fail("thread %d returned %d", i, status);
    }
    for (int i = 0; i < 100; ++i) {
        SDL_Thread* t = SDL_CreateThread(sleepForever, nullptr);
        if (t == nullptr)
            return fail("sleeper %d not created: %s", i, SDL_GetError());
        // The delay lets the sleeper start and block before it is killed.
        SDL_Delay(10);
        SDL_KillThread(t);
    }
    return true;
}

struct Blocked {
    SDL_sem* sem;
    volatile int got;
};

int waitOnSemaphore(void* data) {
    auto* b = static_cast<Blocked*>(data);
    SDL_SemWait(b->sem);
    b->got = 1;
    return 0;
}

// A thread killed while it waits leaves nothing queued on the semaphore: the
// next post goes to the next waiter.
bool killingAWaiterLeavesTheSemaphoreSound() {
    Blocked first{SDL_CreateSemaphore(0), 0};
    Blocked second{first.sem, 0};
    SDL_Thread* a = SDL_CreateThread(waitOnSemaphore, &first);
    SDL_Thread* b = SDL_CreateThread(waitOnSemaphore, &second);
    SDL_Delay(20);
    // Thread a queued first; once it is killed, the single post must go to thread b.
    SDL_KillThread(a);
    SDL_SemPost(first.sem);
    SDL_WaitThread(b, nullptr);
    const Uint32 left = SDL_SemValue(first.sem);
    SDL_DestroySemaphore(first.sem);
    // The killed thread never set got, b took the post, and nothing remains counted on the
    // semaphore.
    if (first.got || !second.got || left != 0)
        return fail("killed got %d, other got %d, value %lu", first.got, second.got,
                    (unsigned long)left);
    return true;
}

// Each thread needs a kernel priority of its own: the band has room for 52.
bool creationFailsCleanlyWhenPrioritiesRunOut() {
    SDL_Thread* threads[60];
    int made = 0;
    // Sleepers never end, so each keeps its priority until it is killed below.
    for (; made < 60; ++made) {
        threads[made] = SDL_CreateThread(sleepForever, nullptr);
        if (threads[made] == nullptr)
            break;
    }
    // The substring matches an error text mentioning priority or priorities.
    const bool refused = made < 60 && strstr(SDL_GetError(), "priorit") != nullptr;
    for (int i = 0; i < made; ++i)
        SDL_KillThread(threads[i]);
    // Killing the sleepers must free their priorities, so one more thread can be made and joined.
    SDL_Thread* again = SDL_CreateThread(returnAtOnce, nullptr);
    SDL_WaitThread(again, nullptr);
    if (made != 52 || !refused)
        return fail("%d threads made; error '%s'", made, SDL_GetError());
    if (again == nullptr)
        return fail("no thread after the others were killed");
    return true;
}

// ---- timers ----

struct Ticker {
    volatile int calls;
    // When calls reaches stopAfter, the callback either returns 0 or removes its own timer,
    // depending on removeItself.
    int stopAfter; // 0: never
    // The id of the thread the callback last ran on, compared with main's.
    Uint32 thread;
    SDL_TimerID id;
    bool removeItself;
    SDL_bool removed;
};

Uint32 tick(Uint32 interval, void* data) {
    auto* t = static_cast<Ticker*>(data);
    t->thread = SDL_ThreadID();
    ++t->calls;
    // With stopAfter 0 this never matches, so the timer keeps its interval.
    if (t->stopAfter != 0 && t->calls == t->stopAfter) {
        if (t->removeItself) {
            // Returns the interval after removing itself; the removal alone must stop further
            // calls.
            t->removed = SDL_RemoveTimer(t->id);
            return interval;
        }
        // Returning 0 from a callback ends its timer.
        return 0;
    }
    return interval;
}

bool timersKeepTheirPeriod() {
    Ticker fast{}, slow{};
    SDL_TimerID a = SDL_AddTimer(50, tick, &fast);
    SDL_TimerID b = SDL_AddTimer(200, tick, &slow);
    SDL_Delay(1000);
    const int fastCalls = fast.calls, slowCalls = slow.calls;
    const SDL_bool removedA = SDL_RemoveTimer(a);
    const SDL_bool removedB = SDL_RemoveTimer(b);
    // Removing an id that was already removed must answer false.
    const SDL_bool again = SDL_RemoveTimer(a);
    // The extra 300 ms shows whether either callback still runs after removal.
    SDL_Delay(300);
    if (a == nullptr || b == nullptr)
        return fail("not added: %s", SDL_GetError());
    // A second is 20 periods of 50 ms and 5 of 200 ms; the bounds allow one call either way for
    // the fast timer and one fewer for the slow one.
    if (fastCalls < 19 || fastCalls > 21 || slowCalls < 4 || slowCalls > 5)
        return fail("in a second: %d calls at 50 ms, %d at 200 ms", fastCalls, slowCalls);
    if (fast.calls != fastCalls || slow.calls != slowCalls)
        return fail("called after removal");
    if (!removedA || !removedB || again)
        return fail("removal answers %d %d %d", removedA, removedB, again);
    if (fast.thread == SDL_ThreadID())
        return fail("the callback ran on the main task");
    return true;
}

bool timerEndsInsideItsCallback() {
    Ticker byZero{};
    byZero.stopAfter = 3;
    Ticker byRemove{};
    byRemove.stopAfter = 2;
    byRemove.removeItself = true;
    // No id is kept: this timer must end by itself when tick returns 0.
    SDL_AddTimer(30, tick, &byZero);
    byRemove.id = SDL_AddTimer(30, tick, &byRemove);
    // 500 ms is over 16 periods of 30 ms, so calls after the third or second would be seen.
    SDL_Delay(500);
    if (byZero.calls != 3)
        return fail("a callback returning 0 after 3 calls was called %d times", byZero.calls);
    if (byRemove.calls != 2 || !byRemove.removed)
        return fail("removed by itself after 2: %d calls, removal %d", byRemove.calls,
                    byRemove.removed);
    return true;
}

volatile int alarms;

Uint32 alarm(Uint32 interval) {
    ++alarms;
    return interval;
}

bool setTimerRunsTheAlarm() {
    alarms = 0;
    const int started = SDL_SetTimer(100, alarm);
    SDL_Delay(1000);
    const int calls = alarms;
    // An interval of 0 with no callback stops the alarm set above.
    SDL_SetTimer(0, nullptr);
    SDL_Delay(300);
    if (started != 0)
        return fail("SDL_SetTimer gave %d", started);
    // 1000 ms at 100 ms is 10 alarms, allowed to be 9 to 11, and none may come in the 300 ms after
    // stopping.
    if (calls < 9 || calls > 11 || alarms != calls)
        return fail("%d alarms in a second at 100 ms, %d after it was stopped", calls, alarms);
    return true;
}

// The timer thread outranks the main task: callbacks come while main never waits.
bool timersFireWhileMainIsBusy() {
    Ticker t{};
    SDL_TimerID id = SDL_AddTimer(100, tick, &t);
    // 50 ticks is 500 ms, spent without yielding, which holds 5 periods of 100 ms; 4 is allowed.
    const Uint32 until = ticks() + 50;
    while (ticks() < until) {
    }
    SDL_RemoveTimer(id);
    if (t.calls < 4 || t.calls > 5)
        return fail("%d calls in 500 ms of a busy main task", t.calls);
    return true;
}

struct Case {
    const char* name;
    bool (*run)();
};

// Runs in this order; the last entries create many threads and timers after the smaller cases.
const Case kCases[] = {
    {"semaphore_times_out", semaphoreTimesOut},
    {"semaphore_try_wait", semaphoreTryWaitNeverWaits},
    {"semaphore_post_ends_timed_wait", semaphorePostEndsATimedWait},
    {"semaphore_serves_in_order", semaphoreServesWaitersInOrder},
    {"mutex_recursive", mutexIsRecursive},
    {"cond_broadcast", condBroadcastWakesEveryWaiter},
    {"cond_signal", condSignalWakesOne},
    {"cond_wait_times_out", condWaitTimesOut},
    {"thread_identity", threadsHaveTheirOwnIdErrnoAndErrorText},
    {"thread_priorities", mainOutranksThreadsAndEarlierThreadsRunFirst},
    {"thread_child_below_parent", threadsStartedByAThreadRunBelowIt},
    {"thread_stacks_freed", stacksComeBackWhenThreadsEnd},
    {"thread_kill_waiter", killingAWaiterLeavesTheSemaphoreSound},
    {"thread_priorities_run_out", creationFailsCleanlyWhenPrioritiesRunOut},
    {"timer_period", timersKeepTheirPeriod},
    {"timer_removed_in_callback", timerEndsInsideItsCallback},
    {"timer_set_timer", setTimerRunsTheAlarm},
    {"timer_busy_main", timersFireWhileMainIsBusy},
};

int waitOnMutex(void* data) {
    // main holds this mutex and never releases it, so the thread blocks here for good.
    SDL_mutexP(static_cast<SDL_mutex*>(data));
    return 0;
}

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_TIMER) < 0) {
        report("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    for (const Case& c : kCases) {
        // Each case starts with an empty reason.
        why[0] = '\0';
        if (c.run())
            report("case %s pass", c.name);
        else
            report("case %s fail %s", c.name, why);
    }
    // Left running for the runtime to stop.
    static Blocked blocked{SDL_CreateSemaphore(0), 0};
    static Ticker ticker{};
    SDL_mutex* held = SDL_CreateMutex();
    // Locked before the waiter starts, so waitOnMutex cannot acquire it.
    SDL_mutexP(held);
    SDL_CreateThread(sleepForever, nullptr);
    SDL_CreateThread(waitOnSemaphore, &blocked);
    SDL_CreateThread(waitOnMutex, held);
    SDL_AddTimer(10, tick, &ticker);
    // Lets all three threads block and the timer fire a few times before main returns.
    SDL_Delay(50);
    report("done");
    return 0;
}
