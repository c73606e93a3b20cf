// POSIX threads checked from inside a module on the console's CPU: what a
// program observes of its threads, locks, conditions, keys and semaphores.
// Built as several modules from this one file: pthread_check runs every
// table of cases and reports "pthread: GROUP CASE ok" (or FAIL) on the
// serial line; pthread_exit_main ends main with pthread_exit while threads
// still run; pthread_exit_thread calls exit on a thread.
#define _DEFAULT_SOURCE 1
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/debug.h"
#include "runtime/firmware.h"

// picolibc's number for the clock its <time.h> shows only where it knows of it.
#ifndef CLOCK_MONOTONIC
#define CLOCK_MONOTONIC ((clockid_t)4)
#endif

// A weak declaration: if no definition is linked, its address is null, which now() tests before
// calling it.
extern "C" int clock_gettime(clockid_t clock, struct timespec* now) __attribute__((weak));

namespace {

// Milliseconds per kernel tick, used to turn OSTimeGet counts into time.
constexpr uint32_t kTickMs = 10;

// name is printed in the report line; run returns whether the case passed.
struct Case {
    const char* name;
    bool (*run)();
};

// Counts FAIL lines across all groups; main returns 1 when it is not 0.
int failures;

// errno is cleared before each case so that a case can test errno without inheriting an earlier
// case's value.
void runGroup(const char* group, const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        errno = 0;
        const bool ok = cases[i].run();
        debug_printf("pthread: %s %s %s\n", group, cases[i].name, ok ? "ok" : "FAIL");
        if (!ok)
            ++failures;
    }
}

// The count comes from sizeof, so this macro only works on arrays, never on pointers.
#define RUN_GROUP(group, cases) runGroup(group, cases, sizeof cases / sizeof cases[0])

// ---- time ----
// The time a program reads to make a deadline: clock_gettime where the
// module has it, else the kernel's tick from the start, as the runtime
// counts then.

struct timespec now(clockid_t clock) {
    struct timespec t {};
    // The fallback below ignores the clock id, so CLOCK_REALTIME and CLOCK_MONOTONIC then read the
    // same tick count.
    if (clock_gettime != nullptr && clock_gettime(clock, &t) == 0)
        return t;
    // Widening before the multiply keeps large tick counts from overflowing. For example, 250
    // ticks make 2500 ms, which is 2 s and 500000000 ns.
    const uint64_t ms = uint64_t{OSTimeGet()} * kTickMs;
    t.tv_sec = static_cast<time_t>(ms / 1000);
    t.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    return t;
}

// Whole seconds of ms go into tv_sec and the rest into tv_nsec, with the carry taken out of
// tv_nsec. For example, 1.95 s plus 80 ms gives tv_nsec 1030000000, then tv_sec + 1 and tv_nsec
// 30000000.
struct timespec later(clockid_t clock, uint32_t ms) {
    struct timespec t = now(clock);
    t.tv_nsec += static_cast<long>(ms % 1000) * 1000000;
    t.tv_sec += ms / 1000 + t.tv_nsec / 1000000000;
    t.tv_nsec %= 1000000000;
    return t;
}

// Compares seconds first and nanoseconds only when the seconds are equal; a time equal to the
// deadline counts as reached.
bool reached(clockid_t clock, const struct timespec& deadline) {
    const struct timespec t = now(clock);
    return t.tv_sec > deadline.tv_sec ||
           (t.tv_sec == deadline.tv_sec && t.tv_nsec >= deadline.tv_nsec);
}

// A wait measured on the kernel's own tick as well: it lasted at least `ms`
// (whole ticks) and at most `ms` and two ticks more.
struct TickWatch {
    // Captured at construction, so a watch must be made right before the wait it measures.
    uint32_t start = OSTimeGet();
    bool lasted(uint32_t ms) const {
        // Unsigned subtraction gives the right count even if the tick counter wrapped.
        const uint32_t ticks = OSTimeGet() - start;
        // For 80 ms with 10 ms ticks, 8, 9 or 10 elapsed ticks pass, and 7 or 11 fail.
        return ticks * kTickMs >= ms && ticks * kTickMs <= ms + 2 * kTickMs;
    }
};

// ---- helpers ----

void* twice(void* arg) {
    // The argument is carried in the pointer itself: 21 comes back as 42.
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(arg) * 2);
}

void deeper(int depth) {
    // After three nested calls pthread_exit ends the thread with 7, so the return in exitsDeep is
    // never reached.
    if (depth == 0)
        pthread_exit(reinterpret_cast<void*>(uintptr_t{7}));
    deeper(depth - 1);
}

void* exitsDeep(void*) {
    deeper(3);
    return nullptr;
}

// Written by the new thread and read by the main thread only after the join.
pthread_t seenSelf;
void* recordSelf(void*) {
    seenSelf = pthread_self();
    return nullptr;
}

// Fails if the join fails or if the thread's result is not the expected value.
bool joinsTo(pthread_t thread, uintptr_t expected) {
    void* result = nullptr;
    return pthread_join(thread, &result) == 0 && reinterpret_cast<uintptr_t>(result) == expected;
}

// A thread that waits on `gate` until the case lets it go.
sem_t gate;
void* waitAtGate(void*) {
    // Blocks until a case posts the gate; each case resets gate with sem_init before using it.
    sem_wait(&gate);
    return nullptr;
}

// ---- threads ----

bool createJoinResult() {
    pthread_t t;
    return pthread_create(&t, nullptr, twice, reinterpret_cast<void*>(uintptr_t{21})) == 0 &&
           joinsTo(t, 42);
}

bool exitFromNestedCall() {
    pthread_t t;
    return pthread_create(&t, nullptr, exitsDeep, nullptr) == 0 && joinsTo(t, 7);
}

bool selfAndEqual() {
    pthread_t t;
    if (pthread_create(&t, nullptr, recordSelf, nullptr) != 0 || pthread_join(t, nullptr) != 0)
        return false;
    const pthread_t main = pthread_self();
    // main != 0 requires the main task to have a nonzero thread id.
    return pthread_equal(seenSelf, t) && !pthread_equal(main, t) && pthread_equal(main, main) &&
           main != 0;
}

// -1 until the thread writes it, so a thread that never ran cannot pass.
int threadErrno = -1;
void* setErrno(void*) {
    errno = 33;
    // Yielding between the write and the read lets other threads run; errno must still read 33
    // afterwards.
    sched_yield();
    threadErrno = errno;
    return nullptr;
}

bool errnoIsPerThread() {
    pthread_t t;
    errno = 5;
    if (pthread_create(&t, nullptr, setErrno, nullptr) != 0 || pthread_join(t, nullptr) != 0)
        return false;
    // The main thread's 5 must survive the thread's 33.
    return errno == 5 && threadErrno == 33;
}

struct JoinError {
    const char* what;
    int expected;
};

void* joinSelf(void*) {
    // The error from joining itself becomes the thread's result, which joinErrors expects to be
    // EDEADLK.
    return reinterpret_cast<void*>(static_cast<intptr_t>(pthread_join(pthread_self(), nullptr)));
}

bool joinErrors() {
    pthread_t t;
    if (pthread_create(&t, nullptr, joinSelf, nullptr) != 0 || !joinsTo(t, EDEADLK))
        return false;
    // Joined already: the thread is gone.
    if (pthread_join(t, nullptr) != ESRCH)
        return false;
    // An id that no created thread is expected to have must give ESRCH.
    if (pthread_join(pthread_t{12345}, nullptr) != ESRCH)
        return false;
    // The gate is reset to 0, so the new thread is still waiting, and so still alive, while it is
    // detached.
    sem_init(&gate, 0, 0);
    if (pthread_create(&t, nullptr, waitAtGate, nullptr) != 0)
        return false;
    // A second detach and a join of a detached thread must both give EINVAL.
    const bool detached = pthread_detach(t) == 0 && pthread_detach(t) == EINVAL &&
                          pthread_join(t, nullptr) == EINVAL;
    sem_post(&gate);
    // Releasing the gate and yielding lets the detached thread finish before the next case.
    sched_yield();
    return detached;
}

// A global, so the read from the stack buffer is stored somewhere that outlives the thread.
char stackProbe[1];
void* useStack(void* arg) {
    // Most of a 16 KB stack, written through.
    char buffer[12 * 1024];
    memset(buffer, 0x5A, sizeof buffer);
    // The argument 100 picks a byte inside the filled buffer, which must read 0x5A.
    stackProbe[0] = buffer[reinterpret_cast<uintptr_t>(arg)];
    return nullptr;
}

bool stackSizeAttribute() {
    pthread_attr_t attr;
    size_t size = 0;
    pthread_attr_init(&attr);
    // A size below PTHREAD_STACK_MIN must be refused before the valid size is set.
    if (pthread_attr_setstacksize(&attr, PTHREAD_STACK_MIN - 1) != EINVAL)
        return false;
    if (pthread_attr_setstacksize(&attr, 16 * 1024) != 0 ||
        pthread_attr_getstacksize(&attr, &size) != 0 || size != 16 * 1024)
        return false;
    pthread_t t;
    const bool ran = pthread_create(&t, &attr, useStack, reinterpret_cast<void*>(uintptr_t{100})) ==
                         0 &&
                     pthread_join(t, nullptr) == 0 && stackProbe[0] == 0x5A;
    pthread_attr_destroy(&attr);
    return ran;
}

// volatile because the main thread polls it while the detached threads increment it.
volatile int detachedRan;
void* markRan(void*) {
    ++detachedRan;
    return nullptr;
}

// Detached threads end and are forgotten: joining one fails, and its
// memory goes back (the host's test checks the leak report).
bool detachedAttribute() {
    pthread_attr_t attr;
    int state = -1;
    pthread_attr_init(&attr);
    // 7 is not a detach state, so it must be refused before the real one is set.
    if (pthread_attr_setdetachstate(&attr, 7) != EINVAL ||
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) != 0 ||
        pthread_attr_getdetachstate(&attr, &state) != 0 || state != PTHREAD_CREATE_DETACHED)
        return false;
    detachedRan = 0;
    pthread_t t[5];
    for (pthread_t& each : t)
        if (pthread_create(&each, &attr, markRan, nullptr) != 0)
            return false;
    // t[0] was created detached, so joining it must give EINVAL.
    const bool notJoinable = pthread_join(t[0], nullptr) == EINVAL;
    // They run below the main task: waiting lets them.
    for (int i = 0; i < 10 && detachedRan < 5; ++i)
        sched_yield();
    return notJoinable && detachedRan == 5;
}

bool schedulingAttributes() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    struct sched_param param {};
    int value = -1;
    // Only system scope and SCHED_OTHER are accepted, explicit scheduling is refused, and a zeroed
    // param is accepted.
    const bool ok = pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM) == 0 &&
                    pthread_attr_setscope(&attr, PTHREAD_SCOPE_PROCESS) == ENOTSUP &&
                    pthread_attr_setschedpolicy(&attr, SCHED_OTHER) == 0 &&
                    pthread_attr_setschedpolicy(&attr, SCHED_FIFO) == ENOTSUP &&
                    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) == ENOTSUP &&
                    pthread_attr_getschedpolicy(&attr, &value) == 0 && value == SCHED_OTHER &&
                    pthread_attr_setschedparam(&attr, &param) == 0;
    // Priority 5 must be refused where 0 was accepted.
    param.sched_priority = 5;
    return ok && pthread_attr_setschedparam(&attr, &param) == EINVAL;
}

// More threads than the kernel has priorities for: creation fails with
// EAGAIN, never a fault, and every thread made is joined.
bool runsOutOfPrioritiesWithEagain() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Every thread gets a small stack of twice PTHREAD_STACK_MIN.
    pthread_attr_setstacksize(&attr, PTHREAD_STACK_MIN * 2);
    sem_init(&gate, 0, 0);
    // Static, so 64 thread ids stay off the main task's stack.
    static pthread_t made[64];
    int count = 0, error = 0;
    // Creation stops at the first error, or at 64 threads if none occurs.
    while (count < 64) {
        error = pthread_create(&made[count], &attr, waitAtGate, nullptr);
        if (error != 0)
            break;
        ++count;
    }
    // One post per thread made, so every waiter at the gate can return.
    for (int i = 0; i < count; ++i)
        sem_post(&gate);
    bool joined = true;
    // pthread_join is called before joined is tested, so every thread is joined even after one
    // join fails.
    for (int i = 0; i < count; ++i)
        joined = pthread_join(made[i], nullptr) == 0 && joined;
    // Passes only if creation ended with EAGAIN after at least 40 threads and every thread was
    // joined.
    return error == EAGAIN && count >= 40 && joined;
}

// Run in this order; each case leaves gate and its other globals ready for the next.
const Case threadCases[] = {
    {"create_join_result", createJoinResult},
    {"exit_from_nested_call", exitFromNestedCall},
    {"self_and_equal", selfAndEqual},
    {"errno_per_thread", errnoIsPerThread},
    {"join_and_detach_errors", joinErrors},
    {"stack_size", stackSizeAttribute},
    {"detached", detachedAttribute},
    {"scheduling_attributes", schedulingAttributes},
    {"out_of_priorities_eagain", runsOutOfPrioritiesWithEagain},
};

// ---- mutexes ----

pthread_mutex_t* shared;
int otherAnswer;
void* tryFromOther(void*) {
    // If the trylock unexpectedly succeeds, the mutex is unlocked again so that the caller's state
    // is unchanged.
    otherAnswer = pthread_mutex_trylock(shared);
    if (otherAnswer == 0)
        pthread_mutex_unlock(shared);
    return nullptr;
}
void* unlockFromOther(void*) {
    otherAnswer = pthread_mutex_unlock(shared);
    return nullptr;
}

// Runs body on a new thread against mutex and returns its answer; -2 means creating or joining the
// thread failed, which differs from the preset -1 and from any error number.
int onOther(void* (*body)(void*), pthread_mutex_t* mutex) {
    shared = mutex;
    otherAnswer = -1;
    pthread_t t;
    if (pthread_create(&t, nullptr, body, nullptr) != 0 || pthread_join(t, nullptr) != 0)
        return -2;
    return otherAnswer;
}

// One row per mutex kind: each field is the return value expected for that operation, and a relock
// of -1 means the holder does not lock a second time.
struct KindCase {
    int kind;
    int relock;          // a second lock by the holder
    int trylockByHolder; // trylock by the holder
    int unlockUnheld;    // unlock of a free mutex
    int unlockByOther;   // unlock by another thread while held
};

// What each kind answers. A normal mutex locked twice by its holder would
// wait for ever; that is not tried here.
const KindCase kinds[] = {
    {PTHREAD_MUTEX_NORMAL, -1, EBUSY, EPERM, 0},
    {PTHREAD_MUTEX_ERRORCHECK, EDEADLK, EBUSY, EPERM, EPERM},
    {PTHREAD_MUTEX_RECURSIVE, 0, 0, EPERM, EPERM},
};

// Traced for recursive: unlock while free gives EPERM; lock, relock (held 2), trylock (held 3);
// the other thread's trylock gives EBUSY, destroy gives EBUSY, and the other thread's unlock gives
// EPERM; three unlocks, then a last unlock gives EPERM and destroy succeeds.
bool kindAnswers(const KindCase& k) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    int kind = -1;
    if (pthread_mutexattr_settype(&attr, k.kind) != 0 ||
        pthread_mutexattr_gettype(&attr, &kind) != 0 || kind != k.kind)
        return false;
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &attr);
    // The first unlock comes before any lock, which checks the unlockUnheld answer.
    bool ok = pthread_mutex_unlock(&mutex) == k.unlockUnheld;
    ok = pthread_mutex_lock(&mutex) == 0 && ok;
    int held = 1;
    if (k.relock >= 0) {
        ok = pthread_mutex_lock(&mutex) == k.relock && ok;
        // held counts the locks the holder must undo at the end.
        held += k.relock == 0;
    }
    const int tried = pthread_mutex_trylock(&mutex);
    ok = tried == k.trylockByHolder && ok;
    held += tried == 0;
    ok = onOther(tryFromOther, &mutex) == EBUSY && ok;
    // A held mutex must refuse destruction and stay usable.
    ok = pthread_mutex_destroy(&mutex) == EBUSY && ok;
    ok = onOther(unlockFromOther, &mutex) == k.unlockByOther && ok;
    // A normal mutex another thread unlocked is free: nothing left to undo.
    if (k.unlockByOther == 0)
        held = 0;
    for (; held > 0; --held)
        ok = pthread_mutex_unlock(&mutex) == 0 && ok;
    ok = pthread_mutex_unlock(&mutex) == k.unlockUnheld && ok;
    return pthread_mutex_destroy(&mutex) == 0 && ok;
}

// Case takes functions with no arguments, so each kind gets a wrapper.
bool normalKind() {
    return kindAnswers(kinds[0]);
}
bool errorcheckKind() {
    return kindAnswers(kinds[1]);
}
bool recursiveKind() {
    return kindAnswers(kinds[2]);
}

bool badKindRefused() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // 9 is not a mutex kind, so settype must refuse it.
    return pthread_mutexattr_settype(&attr, 9) == EINVAL;
}

pthread_mutex_t staticNormal = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t staticRecursive = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// The recursive mutex is locked twice and needs two unlocks to be free again.
bool staticInitialisers() {
    return pthread_mutex_lock(&staticNormal) == 0 &&
           pthread_mutex_trylock(&staticNormal) == EBUSY &&
           pthread_mutex_unlock(&staticNormal) == 0 && pthread_mutex_lock(&staticRecursive) == 0 &&
           pthread_mutex_lock(&staticRecursive) == 0 &&
           pthread_mutex_unlock(&staticRecursive) == 0 &&
           pthread_mutex_unlock(&staticRecursive) == 0;
}

// Four threads add to one counter, each giving way inside the lock: every
// other one then finds the mutex held and sleeps on it.
pthread_mutex_t counterLock = PTHREAD_MUTEX_INITIALIZER;
int counter;
constexpr int kRounds = 25;
void* addUnderLock(void*) {
    for (int i = 0; i < kRounds; ++i) {
        pthread_mutex_lock(&counterLock);
        // The counter is read, then the thread yields, then it writes: if two threads were ever
        // inside the lock at once, increments would be lost.
        const int seen = counter;
        sched_yield();
        counter = seen + 1;
        pthread_mutex_unlock(&counterLock);
    }
    return nullptr;
}

bool exclusionUnderContention() {
    counter = 0;
    pthread_t t[4];
    for (pthread_t& each : t)
        if (pthread_create(&each, nullptr, addUnderLock, nullptr) != 0)
            return false;
    for (pthread_t each : t)
        pthread_join(each, nullptr);
    // Four threads of 25 rounds must add up to exactly 100.
    return counter == 4 * kRounds;
}

// A thread holds `holdLock` until the gate opens.
pthread_mutex_t holdLock = PTHREAD_MUTEX_INITIALIZER;
void* holdUntilGate(void*) {
    // The lock is held until the case posts the gate.
    pthread_mutex_lock(&holdLock);
    sem_wait(&gate);
    pthread_mutex_unlock(&holdLock);
    return nullptr;
}

bool timedlockTimesOutNotEarly() {
    sem_init(&gate, 0, 0);
    pthread_t t;
    if (pthread_create(&t, nullptr, holdUntilGate, nullptr) != 0)
        return false;
    sched_yield(); // the holder takes the mutex
    struct timespec past = now(CLOCK_REALTIME);
    past.tv_sec -= 1;
    // A deadline one second past must give ETIMEDOUT while the mutex is held, without waiting.
    bool ok = pthread_mutex_timedlock(&holdLock, &past) == ETIMEDOUT;
    struct timespec bad = later(CLOCK_REALTIME, 10);
    // 1000000000 ns is out of range, so the call must give EINVAL.
    bad.tv_nsec = 1000000000;
    ok = pthread_mutex_timedlock(&holdLock, &bad) == EINVAL && ok;
    const struct timespec deadline = later(CLOCK_REALTIME, 80);
    const TickWatch watch;
    ok = pthread_mutex_timedlock(&holdLock, &deadline) == ETIMEDOUT && ok;
    // The 80 ms wait is checked both against the deadline's clock and against kernel ticks.
    ok = reached(CLOCK_REALTIME, deadline) && watch.lasted(80) && ok;
    // Posting the gate lets the holder unlock, so the next timedlock takes the mutex.
    sem_post(&gate);
    // Released before the time: the lock is taken.
    const struct timespec ample = later(CLOCK_REALTIME, 1000);
    ok = pthread_mutex_timedlock(&holdLock, &ample) == 0 && ok;
    pthread_mutex_unlock(&holdLock);
    pthread_join(t, nullptr);
    return ok;
}

const Case mutexCases[] = {
    {"normal", normalKind},
    {"errorcheck", errorcheckKind},
    {"recursive", recursiveKind},
    {"bad_kind", badKindRefused},
    {"static_initialisers", staticInitialisers},
    {"exclusion_under_contention", exclusionUnderContention},
    {"timedlock", timedlockTimesOutNotEarly},
};

// ---- condition variables ----

pthread_mutex_t queueLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t queueReady = PTHREAD_COND_INITIALIZER;
// Both are guarded by queueLock.
int queued, woken;

void* waitForItem(void*) {
    pthread_mutex_lock(&queueLock);
    // The loop waits again whenever it wakes with nothing queued.
    while (queued == 0)
        pthread_cond_wait(&queueReady, &queueLock);
    --queued;
    ++woken;
    pthread_mutex_unlock(&queueLock);
    return nullptr;
}

// Five waiters; each signal lets exactly one go, a broadcast the rest.
bool signalOneBroadcastAll() {
    queued = woken = 0;
    pthread_t t[5];
    for (pthread_t& each : t)
        if (pthread_create(&each, nullptr, waitForItem, nullptr) != 0)
            return false;
    sched_yield(); // all five wait
    pthread_mutex_lock(&queueLock);
    // One item and one signal, so only one waiter may take it.
    queued = 1;
    pthread_cond_signal(&queueReady);
    pthread_mutex_unlock(&queueLock);
    // The yield lets the woken waiter run before woken is read.
    sched_yield();
    bool ok = woken == 1;
    pthread_mutex_lock(&queueLock);
    // Four items for the four waiters that are left, released together by the broadcast.
    queued = 4;
    pthread_cond_broadcast(&queueReady);
    pthread_mutex_unlock(&queueLock);
    for (pthread_t each : t)
        pthread_join(each, nullptr);
    // The static condition is destroyed only after every waiter has been joined.
    return ok && woken == 5 && queued == 0 && pthread_cond_destroy(&queueReady) == 0;
}

struct TimedCase {
    const char* name;
    clockid_t clock;
    bool monotonic; // the condition variable's attribute
};

// Times out a wait on a condition with no signaller and checks that the clock read back from the
// attribute is the one the deadline uses.
bool timesOutOn(clockid_t clock, bool monotonic) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // The clock is set only for the monotonic case; otherwise the default clock must match
    // CLOCK_REALTIME.
    if (monotonic && pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) != 0)
        return false;
    clockid_t chosen = -1;
    pthread_condattr_getclock(&attr, &chosen);
    pthread_cond_t cond;
    pthread_cond_init(&cond, &attr);
    pthread_mutexattr_t kind;
    pthread_mutexattr_init(&kind);
    // An error-checking mutex makes the final unlock fail if the wait did not take the mutex back.
    pthread_mutexattr_settype(&kind, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &kind);
    pthread_mutex_lock(&mutex);
    const struct timespec deadline = later(clock, 120);
    const TickWatch watch;
    // Nothing signals cond, so the only way out is the deadline 120 ms ahead.
    const int answer = pthread_cond_timedwait(&cond, &mutex, &deadline);
    const bool onTime = reached(clock, deadline) && watch.lasted(120);
    // The mutex is held again: its holder may unlock it.
    const bool held = pthread_mutex_unlock(&mutex) == 0;
    return chosen == clock && answer == ETIMEDOUT && onTime && held;
}

bool timedwaitRealtime() {
    return timesOutOn(CLOCK_REALTIME, false);
}
bool timedwaitMonotonic() {
    return timesOutOn(CLOCK_MONOTONIC, true);
}

pthread_mutex_t pingLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t pingCond = PTHREAD_COND_INITIALIZER;
bool pinged;
void* pingLater(void*) {
    // Two ticks after the waiter began.
    struct timespec pause = later(CLOCK_REALTIME, 20);
    // gate has no units, so this is only a 20 ms pause before the signal.
    sem_timedwait(&gate, &pause);
    pthread_mutex_lock(&pingLock);
    pinged = true;
    pthread_cond_signal(&pingCond);
    pthread_mutex_unlock(&pingLock);
    return nullptr;
}

bool timedwaitSignalledInTime() {
    // The gate is reset to 0 so that pingLater's wait really pauses.
    sem_init(&gate, 0, 0);
    pinged = false;
    pthread_t t;
    if (pthread_create(&t, nullptr, pingLater, nullptr) != 0)
        return false;
    const struct timespec deadline = later(CLOCK_REALTIME, 2000);
    int answer = 0;
    pthread_mutex_lock(&pingLock);
    // The loop stops when the flag is set or when a wait returns an error.
    while (!pinged && answer == 0)
        answer = pthread_cond_timedwait(&pingCond, &pingLock, &deadline);
    pthread_mutex_unlock(&pingLock);
    pthread_join(t, nullptr);
    // The signal must arrive well inside the 2 s deadline.
    return answer == 0 && pinged && !reached(CLOCK_REALTIME, deadline);
}

bool conditionErrors() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
    pthread_mutexattr_t kind;
    pthread_mutexattr_init(&kind);
    pthread_mutexattr_settype(&kind, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &kind);
    pthread_mutex_lock(&mutex);
    struct timespec bad = later(CLOCK_REALTIME, 10);
    bad.tv_nsec = -1;
    struct timespec past = now(CLOCK_REALTIME);
    past.tv_sec -= 1;
    // Clock id 2 is refused; a negative tv_nsec gives EINVAL; a deadline one second past gives
    // ETIMEDOUT with the mutex still held.
    bool ok = pthread_condattr_setclock(&attr, 2) == EINVAL &&
              pthread_cond_timedwait(&cond, &mutex, &bad) == EINVAL &&
              pthread_cond_timedwait(&cond, &mutex, &past) == ETIMEDOUT;
    ok = pthread_mutex_unlock(&mutex) == 0 && ok;
    // Not held by the caller.
    return pthread_cond_wait(&cond, &mutex) == EPERM && ok;
}

const Case conditionCases[] = {
    {"signal_one_broadcast_all", signalOneBroadcastAll},
    {"timedwait_realtime", timedwaitRealtime},
    {"timedwait_monotonic", timedwaitMonotonic},
    {"timedwait_signalled_in_time", timedwaitSignalledInTime},
    {"errors", conditionErrors},
};

// ---- once ----

pthread_once_t onceControl = PTHREAD_ONCE_INIT;
// initRuns counts runs of the routine; initDone is set at its end; sawDone counts callers that
// found it done after pthread_once returned.
int initRuns;
volatile bool initDone;
int sawDone;

// The routine gives way twice, so that every other caller arrives while it runs.
void initOnce() {
    ++initRuns;
    sched_yield();
    sched_yield();
    initDone = true;
}

void* callOnce(void*) {
    pthread_once(&onceControl, initOnce);
    // Every caller must see the routine finished once pthread_once returns, even the ones that
    // arrived while it ran.
    if (initDone)
        ++sawDone;
    return nullptr;
}

bool onceUnderContention() {
    pthread_t t[8];
    for (pthread_t& each : t)
        if (pthread_create(&each, nullptr, callOnce, nullptr) != 0)
            return false;
    for (pthread_t each : t)
        pthread_join(each, nullptr);
    // The main thread's own call makes the ninth, so sawDone must be 9.
    callOnce(nullptr);
    return initRuns == 1 && sawDone == 9;
}

const Case onceCases[] = {
    {"runs_once_under_contention", onceUnderContention},
};

// ---- keys ----

int destroyed[4];
void destroyA(void* value) {
    // Counts destructor calls by value: 1 from the thread that returns, 2 from the one that calls
    // pthread_exit, and 3 for the main task's value, which must never be destroyed here.
    destroyed[reinterpret_cast<uintptr_t>(value)]++;
}

pthread_key_t keyA, keyB;
int reSet;
// Sets its value again once: a second round of destructors runs.
void destroyB(void* value) {
    // First thread: the call takes reSet from 0 to 1 and sets the value again, and the second
    // round takes it to 2. Second thread: 2 to 3. keysAndDestructors expects 3.
    if (reSet++ == 0)
        pthread_setspecific(keyB, value);
}

void* useKeys(void* arg) {
    // A non-null argument makes the thread end through pthread_exit, so destructors must run on
    // both ways out.
    const bool byExit = arg != nullptr;
    pthread_setspecific(keyA, reinterpret_cast<void*>(uintptr_t{byExit ? 2u : 1u}));
    pthread_setspecific(keyB, &keyB);
    // A wrong value returns 1, which makes r1 non-null and fails the case.
    if (pthread_getspecific(keyA) != reinterpret_cast<void*>(uintptr_t{byExit ? 2u : 1u}))
        return reinterpret_cast<void*>(uintptr_t{1});
    if (byExit)
        pthread_exit(nullptr);
    return nullptr;
}

void* readKeyA(void*) {
    // A fresh thread must read null for keyA, whatever the main task set.
    return pthread_getspecific(keyA);
}

bool keysAndDestructors() {
    if (pthread_key_create(&keyA, destroyA) != 0 || pthread_key_create(&keyB, destroyB) != 0)
        return false;
    pthread_setspecific(keyA, reinterpret_cast<void*>(uintptr_t{3}));
    pthread_t t1, t2, t3;
    void* r1 = nullptr;
    if (pthread_create(&t1, nullptr, useKeys, nullptr) != 0 || pthread_join(t1, &r1) != 0 ||
        pthread_create(&t2, nullptr, useKeys, &keyA) != 0 || pthread_join(t2, nullptr) != 0)
        return false;
    // Another thread starts with null; the main task keeps its own value.
    void* r3 = &keyA;
    if (pthread_create(&t3, nullptr, readKeyA, nullptr) != 0 || pthread_join(t3, &r3) != 0)
        return false;
    const bool ok = r1 == nullptr && r3 == nullptr && destroyed[1] == 1 && destroyed[2] == 1 &&
                    destroyed[3] == 0 && reSet == 3 &&
                    pthread_getspecific(keyA) == reinterpret_cast<void*>(uintptr_t{3});
    return ok && pthread_key_delete(keyA) == 0 && pthread_key_delete(keyB) == 0;
}

bool keyErrorsAndReuse() {
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0)
        return false;
    pthread_setspecific(key, &key);
    // After delete, a second delete and a set on the old key must both give EINVAL.
    bool ok = pthread_key_delete(key) == 0 && pthread_key_delete(key) == EINVAL &&
              pthread_setspecific(key, &key) == EINVAL;
    // A new key starts from null, though it may take the old one's number.
    pthread_key_t again;
    ok = pthread_key_create(&again, nullptr) == 0 && pthread_getspecific(again) == nullptr && ok;
    return pthread_key_delete(again) == 0 && ok;
}

const Case keyCases[] = {
    {"destructors_at_thread_end", keysAndDestructors},
    {"errors_and_reuse", keyErrorsAndReuse},
};

// ---- semaphores ----

sem_t items;
int consumed;
// Takes three units, each sem_wait blocking until a post.
void* consume(void*) {
    for (int i = 0; i < 3; ++i)
        if (sem_wait(&items) == 0)
            ++consumed;
    return nullptr;
}

bool postWakesWaiter() {
    consumed = 0;
    if (sem_init(&items, 0, 0) != 0)
        return false;
    pthread_t t;
    if (pthread_create(&t, nullptr, consume, nullptr) != 0)
        return false;
    sched_yield(); // the consumer waits
    for (int i = 0; i < 3; ++i)
        sem_post(&items);
    pthread_join(t, nullptr);
    int value = -1;
    // All three posts are taken, so the value must be back at 0.
    return consumed == 3 && sem_getvalue(&items, &value) == 0 && value == 0 &&
           sem_destroy(&items) == 0;
}

// One table row per call that must return -1 on a semaphore at 0, with the errno it must set.
struct SemError {
    const char* name;
    int (*call)(sem_t* sem);
    int expected; // errno after -1
};

int tryAtZero(sem_t* sem) {
    return sem_trywait(sem);
}
int timedPast(sem_t* sem) {
    struct timespec past = now(CLOCK_REALTIME);
    past.tv_sec -= 1;
    return sem_timedwait(sem, &past);
}
int timedBadTime(sem_t* sem) {
    struct timespec bad = later(CLOCK_REALTIME, 10);
    bad.tv_nsec = 1000000000;
    return sem_timedwait(sem, &bad);
}

const SemError semErrors[] = {
    {"trywait", tryAtZero, EAGAIN},
    {"timedwait_past", timedPast, ETIMEDOUT},
    {"timedwait_bad_time", timedBadTime, EINVAL},
};

bool semaphoreErrors() {
    sem_t sem;
    sem_init(&sem, 0, 0);
    // Each row runs on the same semaphore at 0 with errno cleared first.
    for (const SemError& e : semErrors) {
        errno = 0;
        if (e.call(&sem) != -1 || errno != e.expected) {
            // On a mismatch the name and errno are printed before the FAIL line.
            debug_printf("pthread:   %s: errno %d\n", e.name, errno);
            return false;
        }
    }
    // A unit there is taken whatever the time says.
    sem_post(&sem);
    // With a unit present the out-of-range time does not matter: the call returns 0.
    if (timedBadTime(&sem) != 0)
        return false;
    sem_t full;
    // A semaphore already at SEM_VALUE_MAX must refuse a post with EOVERFLOW.
    sem_init(&full, 0, SEM_VALUE_MAX);
    errno = 0;
    return sem_post(&full) == -1 && errno == EOVERFLOW;
}

bool semTimedwaitNotEarly() {
    sem_t sem;
    sem_init(&sem, 0, 0);
    // The 70 ms timeout is checked on both the clock and kernel ticks.
    const struct timespec deadline = later(CLOCK_REALTIME, 70);
    const TickWatch watch;
    errno = 0;
    return sem_timedwait(&sem, &deadline) == -1 && errno == ETIMEDOUT &&
           reached(CLOCK_REALTIME, deadline) && watch.lasted(70);
}

bool namedSemaphoresAbsent() {
    errno = 0;
    // Named semaphores are not provided: both calls give ENOSYS.
    const bool open = sem_open("/named", 0) == SEM_FAILED && errno == ENOSYS;
    errno = 0;
    return open && sem_unlink("/named") == -1 && errno == ENOSYS;
}

const Case semaphoreCases[] = {
    {"post_wakes_waiter", postWakesWaiter},
    {"errors", semaphoreErrors},
    {"timedwait_not_early", semTimedwaitNotEarly},
    {"named_absent", namedSemaphoresAbsent},
};

// ---- read-write locks ----

pthread_rwlock_t table = PTHREAD_RWLOCK_INITIALIZER;
int rwAnswer;
void* tryWriteFromOther(void*) {
    rwAnswer = pthread_rwlock_trywrlock(&table);
    if (rwAnswer == 0)
        pthread_rwlock_unlock(&table);
    return nullptr;
}
void* tryReadFromOther(void*) {
    rwAnswer = pthread_rwlock_tryrdlock(&table);
    if (rwAnswer == 0)
        pthread_rwlock_unlock(&table);
    return nullptr;
}

// Runs body on a new thread and returns its answer; -2 means creating or joining the thread
// failed.
int rwOnOther(void* (*body)(void*)) {
    rwAnswer = -1;
    pthread_t t;
    if (pthread_create(&t, nullptr, body, nullptr) != 0 || pthread_join(t, nullptr) != 0)
        return -2;
    return rwAnswer;
}

bool readersShareWritersExclude() {
    // Two read locks by one thread; another thread may still read but not write.
    bool ok = pthread_rwlock_rdlock(&table) == 0 && pthread_rwlock_rdlock(&table) == 0;
    ok = rwOnOther(tryReadFromOther) == 0 && rwOnOther(tryWriteFromOther) == EBUSY && ok;
    ok = pthread_rwlock_unlock(&table) == 0 && pthread_rwlock_unlock(&table) == 0 && ok;
    ok = pthread_rwlock_wrlock(&table) == 0 && ok;
    // A second write lock by the holder gives EDEADLK, and other threads' reads and writes give
    // EBUSY.
    ok = pthread_rwlock_wrlock(&table) == EDEADLK && rwOnOther(tryReadFromOther) == EBUSY &&
         rwOnOther(tryWriteFromOther) == EBUSY && ok;
    ok = pthread_rwlock_unlock(&table) == 0 && ok;
    // Unlocking a free lock gives EPERM, after which another thread can take the write lock; the
    // static lock is destroyed last.
    return pthread_rwlock_unlock(&table) == EPERM && rwOnOther(tryWriteFromOther) == 0 && ok &&
           pthread_rwlock_destroy(&table) == 0;
}

const Case rwlockCases[] = {
    {"readers_share_writers_exclude", readersShareWritersExclude},
};

// ---- the ways a module ends ----

volatile int workersDone;
void* slowWorker(void*) {
    // Three yields before counting, so the workers are still running when main calls pthread_exit.
    for (int i = 0; i < 3; ++i)
        sched_yield();
    ++workersDone;
    debug_printf("pthread: worker %d done\n", workersDone);
    return nullptr;
}

void destroyMainValue(void*) {
    // Runs when main's thread ends, for the value set in exitMain.
    debug_printf("pthread: main destructor\n");
}

// main ends with pthread_exit: the threads finish, then the module ends
// with status 0.
int exitMain() {
    pthread_key_t key;
    pthread_key_create(&key, destroyMainValue);
    pthread_setspecific(key, &key);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The workers are detached, so nothing joins them and each handle is dropped.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    for (int i = 0; i < 2; ++i) {
        pthread_t t;
        pthread_create(&t, &attr, slowWorker, nullptr);
    }
    // main never returns a value itself; the module's end waits on the workers.
    pthread_exit(nullptr);
}

void* exitFromThread(void*) {
    exit(5);
}

// exit on a POSIX thread while main waits to join it.
int exitThread() {
    pthread_t t;
    pthread_create(&t, nullptr, exitFromThread, nullptr);
    pthread_join(t, nullptr);
    // This line and the 1 below are reached only if exit(5) on the thread left main running.
    debug_printf("pthread: join returned\n");
    return 1;
}

// True when text ends with tail; false when tail is the longer one.
bool endsWith(const char* text, const char* tail) {
    const size_t a = strlen(text), b = strlen(tail);
    return a >= b && strcmp(text + a - b, tail) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // One binary built as several modules: argv[0]'s ending chooses which program runs.
    const char* name = argc > 0 ? argv[0] : "";
    if (endsWith(name, "pthread_exit_main.app"))
        return exitMain();
    if (endsWith(name, "pthread_exit_thread.app"))
        return exitThread();
    // Groups run in this order and each prints one line per case; the final line gives the failure
    // count.
    RUN_GROUP("threads", threadCases);
    RUN_GROUP("mutexes", mutexCases);
    RUN_GROUP("conditions", conditionCases);
    RUN_GROUP("once", onceCases);
    RUN_GROUP("keys", keyCases);
    RUN_GROUP("semaphores", semaphoreCases);
    RUN_GROUP("rwlocks", rwlockCases);
    debug_printf("pthread: failures %d\n", failures);
    return failures == 0 ? 0 : 1;
}
