// The kernel's scheduling: priorities, preemption at creation, at ticks and at
// posts, delays, semaphores with time-outs, deletion, critical sections.
#include "firmware.h"

namespace {

constexpr u8 kMain = 10; // the simulator's default for AppMain's task
// Passed to OSTaskDel and OSTaskQuery to mean the calling task.
constexpr u8 kSelf = 0xFF;
// The err value a pend that ran out of ticks gets.
constexpr u8 kTimeout = 10;

// Records the order in which tasks run, as one character each. note writes a terminator after each
// character so sameText can compare at any moment, and resetOrder must precede each sequence.
char order[32];
u32 orderLength;
void note(char c) {
    order[orderLength++] = c, order[orderLength] = 0;
}
void resetOrder() {
    orderLength = 0, order[0] = 0;
}

// top(n) is passed as a task's stackTop. The tests hand a stack out again only after the task on
// it has ended or been deleted.
u32 stacks[8][512];
u32* top(int n) {
    return &stacks[n][511];
}

// Read by pendAndNote and pendForever when they run, so each test sets it before creating them.
void* sem;
// errs[n] receives task n's pend result. Tests preset entries to 99 so an untouched slot stands
// out.
u8 errs[4];
// volatile because other tasks write these while the main task polls them across task switches.
volatile u32 counter;
volatile bool stop;
volatile u32 highRanAt;
volatile bool ran;

// arg carries a character cast to a pointer. The task notes it, then deletes itself.
void noteAndEnd(void* arg) {
    note(static_cast<char>(reinterpret_cast<u32>(arg)));
    OSTaskDel(kSelf);
}

void pendAndNote(void* arg) {
    const u32 n = reinterpret_cast<u32>(arg);
    OSSemPend(sem, 0, &errs[n]);
    note(n == 0 ? 'x' : 'y');
    OSTaskDel(kSelf);
}

void spin(void*) {
    while (!stop)
        counter = counter + 1;
    OSTaskDel(kSelf);
}

void wakeAfterTick(void*) {
    OSTimeDly(1);
    highRanAt = OSTimeGet();
    OSTaskDel(kSelf);
}

void setFlag(void*) {
    ran = true;
    OSTaskDel(kSelf);
}

void sleepLong(void*) {
    OSTimeDly(100);
    OSTaskDel(kSelf);
}

// Unlike the other bodies, it returns without OSTaskDel. deletion() checks that its priority is
// freed afterwards.
void justReturn(void*) {
    ran = true;
}

void pendForever(void*) {
    u8 err;
    OSSemPend(sem, 0, &err);
}

// The main task runs at 10. The task at 3 runs inside OSTaskCreate, giving "AHB". The one at 20
// waits until OSTimeDly(1), giving "ABLC".
void creation() {
    resetOrder();
    note('A');
    OSTaskCreate(noteAndEnd, reinterpret_cast<void*>('H'), top(0), 3);
    note('B');
    check(sameText(order, "AHB"), "a higher task runs as soon as it is created");

    resetOrder();
    note('A');
    OSTaskCreate(noteAndEnd, reinterpret_cast<void*>('L'), top(0), 20);
    note('B');
    OSTimeDly(1);
    note('C');
    check(sameText(order, "ABLC"), "a lower task waits until the creator sleeps");
}

void delays() {
    u32 t0 = OSTimeGet();
    OSTimeDly(5);
    checkEqual(OSTimeGet() - t0, 5, "OSTimeDly(5) sleeps five ticks");

    ran = false;
    OSTaskCreate(setFlag, 0, top(0), 21);
    t0 = OSTimeGet();
    // setFlag at 21 must not run here: a zero delay neither sleeps nor switches.
    OSTimeDly(0);
    check(!ran && OSTimeGet() == t0, "OSTimeDly(0) returns at once without rescheduling");
    OSTimeDly(1);
    check(ran, "a sleeping creator lets the lower task run");
}

void tickPreemption() {
    counter = 0;
    stop = false;
    // spin at 30 only gets the CPU while the main task sleeps. Its counter above 1000 shows that
    // it ran.
    OSTaskCreate(spin, 0, top(0), 30);
    const u32 t0 = OSTimeGet();
    OSTimeDly(2);
    const u32 woke = OSTimeGet();
    check(counter > 1000, "a busy lower task runs while the higher one sleeps");
    checkEqual(woke - t0, 2, "the tick preempts the busy task on time");
    // Setting stop and sleeping one tick lets spin see the flag and delete itself before stack 0
    // is reused.
    stop = true;
    OSTimeDly(1);
}

void semaphores() {
    sem = OSSemCreate(0);
    check(sem != 0, "OSSemCreate gives a handle");
    resetOrder();
    errs[0] = errs[1] = 99;
    // Both waiters rank above the main task, so each runs at creation and blocks in its pend. The
    // first post wakes the one at 4 ('x') before returning, then 'M' is noted, and the second post
    // wakes the one at 6 ('y').
    OSTaskCreate(pendAndNote, reinterpret_cast<void*>(0), top(0), 4);
    OSTaskCreate(pendAndNote, reinterpret_cast<void*>(1), top(1), 6);
    checkEqual(OSSemPost(sem), 0, "OSSemPost reports success");
    note('M');
    OSSemPost(sem);
    check(sameText(order, "xMy"), "a post wakes the highest waiter at once");
    check(errs[0] == 0 && errs[1] == 0, "woken waiters get no error");

    u8 err = 99;
    const u32 t0 = OSTimeGet();
    // Both posts were consumed, so the count is 0 and this pend waits the full 3 ticks.
    OSSemPend(sem, 3, &err);
    checkEqual(err, kTimeout, "a pend times out with OS_TIMEOUT");
    checkEqual(OSTimeGet() - t0, 3, "the time-out lasts its ticks");

    void* counted = OSSemCreate(2);
    OSSemPend(counted, 1, &errs[0]);
    OSSemPend(counted, 1, &errs[1]);
    OSSemPend(counted, 1, &errs[2]);
    check(errs[0] == 0 && errs[1] == 0 && errs[2] == kTimeout, "a count of 2 lets two pends pass");

    // 0xFFFF is the largest u16 count, so one more post is refused with the error the check
    // expects.
    void* full = OSSemCreate(0xFFFF);
    checkEqual(OSSemPost(full), 50, "a post past 65535 overflows");

    void* deleted = OSSemCreate(0);
    sem = deleted;
    errs[3] = 99;
    // The waiter at 7 blocks at once on deleted. Option 0 refuses to delete it and returns the
    // handle; option 1 deletes it, and the waiter wakes with err 0 after a tick.
    OSTaskCreate(pendAndNote, reinterpret_cast<void*>(3), top(2), 7);
    check(OSSemDel(deleted, 0, &err) == deleted && err == 73,
          "deleting a semaphore with waiters needs OS_DEL_ALWAYS");
    check(OSSemDel(deleted, 1, &err) == 0 && err == 0, "OS_DEL_ALWAYS deletes it");
    OSTimeDly(1);
    checkEqual(errs[3], 0, "the waiter of a deleted semaphore is released");
    OSSemPend(deleted, 1, &err);
    checkEqual(err, 1, "a deleted handle is no semaphore any more");
    OSSemDel(counted, 1, &err);
    OSSemDel(full, 1, &err);
}

void criticalSections() {
    highRanAt = 0;
    // At 2 this task outranks main and sleeps one tick. The busy loop spans several ticks, so the
    // wake-up is due while interrupts are saved; it must happen before the line after
    // OSCPURestoreSR.
    OSTaskCreate(wakeAfterTick, 0, top(0), 2);
    const u32 sr = OSCPUSaveSR();
    for (volatile u32 i = 0; i < 3000000; i = i + 1) {
    } // several ticks' worth of instructions
    const bool heldBack = highRanAt == 0;
    OSCPURestoreSR(sr);
    const bool ranAtOnce = highRanAt != 0;
    check(heldBack, "no task switch inside OSCPUSaveSR/OSCPURestoreSR");
    check(ranAtOnce, "the held-back task runs when the section ends");
}

void deletion() {
    u32 unusedTop[1];
    (void)unusedTop;
    checkEqual(OSTaskDel(40), 60, "deleting a task that does not exist");
    checkEqual(OSTaskDel(63), 61, "the idle task cannot be deleted");
    checkEqual(OSTaskCreate(setFlag, 0, top(0), 63), 42, "priority 63 is the idle task's");
    checkEqual(OSTaskCreate(setFlag, 0, top(0), kMain), 40, "a priority in use is refused");

    ran = false;
    // Priority 3 runs at once inside OSTaskCreate, so ran is set by the time the call returns.
    OSTaskCreate(justReturn, 0, top(0), 3);
    check(ran, "a task body that returns ran");
    checkEqual(OSTaskCreate(setFlag, 0, top(0), 3), 0, "its priority is free again");

    sem = OSSemCreate(0);
    // After one tick the task at 25 is blocked on the zero-count semaphore, so the deletion
    // removes a waiting task.
    OSTaskCreate(pendForever, 0, top(1), 25);
    OSTimeDly(1);
    checkEqual(OSTaskDel(25), 0, "a waiting task can be deleted");
    checkEqual(OSTaskCreate(setFlag, 0, top(1), 25), 0, "and its priority reused");
    OSTimeDly(1);
}

// What the kernel tells of a task: the caller, one waiting on a semaphore, one
// delayed, and priorities without a task or past the lowest.
void queries() {
    TaskRecord r;
    checkEqual(OSTaskQuery(kSelf, &r), 0, "the caller can be queried");
    check(r.priority == kMain && r.waits == 0 && r.semaphore == 0, "the caller runs at its priority");
    sem = OSSemCreate(0);
    OSTaskCreate(pendForever, 0, top(0), 26);
    OSTaskCreate(sleepLong, 0, top(1), 27);
    // pendForever ends up waiting on sem (waits 1), and sleepLong is left with under 100 of its
    // ticks (waits 2).
    OSTimeDly(1); // both run and wait
    checkEqual(OSTaskQuery(26, &r), 0, "a waiting task can be queried");
    check(r.priority == 26 && r.waits == 1 && r.semaphore == reinterpret_cast<u32>(sem) &&
              r.entry == reinterpret_cast<u32>(pendForever),
          "its record names the semaphore it waits on and its body");
    checkEqual(OSTaskQuery(27, &r), 0, "a delayed task can be queried");
    check(r.waits == 2 && r.ticksLeft > 0 && r.ticksLeft < 100,
          "its record says it sleeps, and for how long");
    OSTaskDel(26);
    OSTaskDel(27);
    checkEqual(OSTaskQuery(28, &r), 41, "no task at that priority");
    checkEqual(OSTaskQuery(64, &r), 42, "a priority past the lowest");
}

} // namespace

// Each test ends or deletes the tasks it made before the next starts, since they share stacks and
// some priorities.
extern "C" int AppMain(const u16*, void*) {
    creation();
    delays();
    tickPreemption();
    semaphores();
    criticalSections();
    deletion();
    queries();
    return failures;
}
