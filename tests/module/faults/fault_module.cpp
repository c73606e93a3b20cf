// One module per way a module can go wrong, chosen by FAULT when compiled.
// Each fault happens on a line marked "fault:" and two calls below main, so
// that the tests can check the reported function, line and backtrace.
#include <runtime/firmware.h>

#include <stdint.h>
#include <stdlib.h>

#define FAULT_NULL_WRITE 1
#define FAULT_ABORT 2
#define FAULT_STACK_OVERFLOW 3
#define FAULT_BAD_FREE 4
#define FAULT_DEADLOCK 5
#define FAULT_ENDLESS_LOOP 6
#define FAULT_LEAK 7

#define NOINLINE __attribute__((noinline))

int* volatile nowhere; // null, and the compiler cannot prove it
volatile uint32_t spins;
volatile uintptr_t stranger = 0x12801234; // inside the heap, never handed out

extern "C" {

NOINLINE void storeThrough(int* target) {
    *target = 42; // fault: null write
}

NOINLINE void giveUp() {
    abort(); // fault: abort
}

NOINLINE unsigned recurse(unsigned depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth); // fault: stack overflow
    return recurse(depth + 1) + frame[0];
}

NOINLINE void freeStranger() {
    free(reinterpret_cast<void*>(stranger)); // fault: bad free
    spins = 0; // not a tail call: freeStranger keeps its frame
}

uint8_t waiterStack[2048] __attribute__((aligned(8)));
void* semaphoreA;
void* semaphoreB;

NOINLINE void waiter(void*) {
    uint8_t err;
    OSSemPend(semaphoreB, 0, &err); // fault: deadlock (waiter)
}

NOINLINE void waitForEver() {
    semaphoreA = OSSemCreate(0);
    semaphoreB = OSSemCreate(0);
    OSTaskCreate(waiter, nullptr, waiterStack + sizeof waiterStack - 4, 20);
    uint8_t err;
    OSSemPend(semaphoreA, 0, &err); // fault: deadlock (main)
}

NOINLINE void spin() {
    for (;;)
        spins = spins + 1; // fault: endless loop
}

void* kept[3];

NOINLINE void leakSome() {
    for (int i = 0; i < 3; ++i)
        kept[i] = malloc(100); // fault: leak
    free(malloc(64)); // given back: not a leak
}

NOINLINE void faultHere() {
    switch (FAULT) {
    case FAULT_NULL_WRITE:
        storeThrough(nowhere);
        break;
    case FAULT_ABORT:
        giveUp();
        break;
    case FAULT_STACK_OVERFLOW:
        recurse(0);
        break;
    case FAULT_BAD_FREE:
        freeStranger();
        break;
    case FAULT_DEADLOCK:
        waitForEver();
        break;
    case FAULT_ENDLESS_LOOP:
        spin();
        break;
    case FAULT_LEAK:
        leakSome();
        break;
    }
}

} // extern "C"

int main() {
    faultHere();
    return 0;
}
