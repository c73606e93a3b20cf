// A module that handles its own faults through the firmware's fault entry,
// one way each, chosen by the module's file name. The entry is called with
// the fault's record on the faulting task's stack; it checks the record and
// resumes registers of its choice.
#include "firmware.h"

extern "C" int free_irq(u32 key, u32 operation, u32 argument);

namespace {

constexpr u32 kKey = 0x544C4146;
constexpr u32 kSetEntry = 1;
constexpr u32 kResume = 2;

struct FaultRecord {
    u32 kind;
    u32 address;
    u32 write;
    u32 reserved;
    u32 regs[16];
    u32 cpsr;
    u32 reserved2;
};

volatile u32 entered;
FaultRecord seen;
u32 recordAt;
u32 entrySp;
u32 stack[256];

// Resumes the record after the faulting instruction, with r0 = 42 (the
// value a load that could not read now gives), or as it was.
bool skipInstruction = true;

extern "C" void faultEntry(FaultRecord* record) {
    asm volatile("mov %0, sp" : "=r"(entrySp));
    ++entered;
    recordAt = reinterpret_cast<u32>(record);
    seen = *record;
    if (skipInstruction) {
        record->regs[0] = 42;
        record->regs[15] += (record->cpsr & 0x20) ? 2 : 4;
    }
    free_irq(kKey, kResume, reinterpret_cast<u32>(record));
    for (;;) {
    }
}

u32 loadFrom(u32 address) {
    u32 value;
    asm volatile("mov r1, %1\n\tldr r0, [r1]\n\tmov %0, r0" : "=r"(value) : "r"(address) : "r0", "r1");
    return value;
}

u32 storeTo(u32 address) {
    u32 value = 0;
    asm volatile("mov r1, %1\n\tmov r0, #7\n\tstr r0, [r1]\n\tmov %0, r0"
                 : "=r"(value) : "r"(address) : "r0", "r1", "memory");
    return value;
}

u32 undefined() {
    u32 value;
    asm volatile("mov r0, #0\n\t.word 0xe7f000f0\n\tmov %0, r0" : "=r"(value) : : "r0");
    return value;
}

// On a stack that cannot take the record.
u32 loadWithoutStack() {
    u32 value;
    asm volatile("mov r2, sp\n\tmov sp, #4\n\tldr r0, [sp]\n\tmov sp, r2\n\tmov %0, r0"
                 : "=r"(value) : : "r0", "r2");
    return value;
}

void taskBody(void*) {
    checkEqual(loadFrom(0x8), 42, "a fault on another task resumes there");
    for (;;)
        OSTimeDly(100);
}

void setEntry() {
    checkEqual(free_irq(kKey, kSetEntry, reinterpret_cast<u32>(&faultEntry)), 0, "entry set");
}

} // namespace

extern "C" int AppMain(const u16* path, void*) {
    const char* s = scenarioName(path);
    if (sameText(s, "read")) {
        setEntry();
        u32 sp;
        asm volatile("mov %0, sp" : "=r"(sp));
        checkEqual(loadFrom(0x8), 42, "the load resumes with the entry's value");
        checkEqual(entered, 1, "entered once");
        checkEqual(seen.kind, 1, "a data access");
        checkEqual(seen.address, 0x8, "its address");
        checkEqual(seen.write, 0, "a read");
        check(seen.regs[1] == 0x8, "r1 as it was at the fault");
        check(seen.regs[13] <= sp && seen.regs[13] > sp - 256, "sp as it was at the fault");
        checkEqual(recordAt, (seen.regs[13] - 88) & ~7u,
                   "the record lies just below the task's stack pointer, 8-aligned");
        check(entrySp < recordAt, "the entry's stack is below the record");
        return failures;
    }
    if (sameText(s, "write")) {
        setEntry();
        checkEqual(storeTo(0x0C000010), 42, "the store resumes after it");
        checkEqual(seen.address, 0x0C000010, "its address");
        checkEqual(seen.write, 1, "a write");
        return failures;
    }
    if (sameText(s, "undefined")) {
        setEntry();
        checkEqual(undefined(), 42, "resumed after the instruction");
        checkEqual(seen.kind, 3, "an undefined instruction");
        checkEqual(seen.address, seen.regs[15], "its address is the instruction's");
        return failures;
    }
    if (sameText(s, "task")) {
        setEntry();
        OSTaskCreate(taskBody, 0, &stack[255], 20);
        OSTimeDly(2);
        checkEqual(entered, 1, "the other task's fault was handled");
        OSTaskDel(20);
        return failures;
    }
    if (sameText(s, "again")) { // returns to the instruction unchanged
        skipInstruction = false;
        setEntry();
        return static_cast<int>(loadFrom(0x8));
    }
    if (sameText(s, "removed")) {
        setEntry();
        free_irq(kKey, kSetEntry, 0);
        return static_cast<int>(loadFrom(0x8));
    }
    if (sameText(s, "nostack")) {
        setEntry();
        return static_cast<int>(loadWithoutStack());
    }
    if (sameText(s, "badentry"))
        return free_irq(kKey, kSetEntry, 0x4);
    if (sameText(s, "otherkey"))
        return free_irq(5, kSetEntry, 0);
    return 99;
}
