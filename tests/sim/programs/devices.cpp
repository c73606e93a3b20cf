// Our devices through the firmware's device services: the clock's record at
// start-up and 25 ticks later, the random stream, and the handles' checks.
#include "firmware.h"

extern "C" {
void* DVCOpenDevice(const char* name);
s32 DVCReadDevice(void* device, void* buffer, u32 size);
int DVCCloseDevice(void* device);
}

namespace {

// Six 32-bit words, 24 bytes: the size that every successful clock read must return.
struct ClockRecord {
    u32 secondsLow, secondsHigh, micros, ticks, tickMicros, reserved;
};

void printRecord(const char* head, const ClockRecord& r) {
    // The date fits 32 bits until 2106; the high word is checked apart.
    printf("%s %u %u %u %u\n", head, r.secondsLow, r.micros, r.ticks, r.tickMicros);
}

// Opens the clock, reads it at once and again 25 ticks later, then checks the refusals: a buffer
// too short, a second close, and a read on a closed handle.
void clock() {
    void* clock = DVCOpenDevice("clock");
    check(clock != 0, "the clock opens");
    ClockRecord r;
    checkEqual(DVCReadDevice(clock, &r, sizeof r), 24, "a clock read gives the record");
    checkEqual(r.ticks, OSTimeGet(), "the record holds the kernel's tick count");
    checkEqual(r.secondsHigh, 0, "the date's high word");
    checkEqual(r.reserved, 0, "the reserved word");
    printRecord("clock", r);
    OSTimeDly(25);
    ClockRecord later;
    u8 big[64];
    // A 64-byte buffer still gets only the 24-byte record. The first 24 bytes are then copied out
    // into a ClockRecord.
    checkEqual(DVCReadDevice(clock, big, sizeof big), 24, "a longer read still gives the record");
    memcpy(&later, big, sizeof later);
    printRecord("later", later);
    // Refusals come back as -1, and both sides are cast to u32 for the comparison.
    checkEqual(static_cast<u32>(DVCReadDevice(clock, &r, 23)), static_cast<u32>(-1),
               "a read shorter than the record is refused");
    checkEqual(DVCCloseDevice(clock), 0, "the clock closes");
    checkEqual(static_cast<u32>(DVCCloseDevice(clock)), static_cast<u32>(-1),
               "a second close is refused");
    checkEqual(static_cast<u32>(DVCReadDevice(clock, &r, sizeof r)), static_cast<u32>(-1),
               "a closed handle is refused");
}

void random() {
    void* random = DVCOpenDevice("random");
    check(random != 0, "the random source opens");
    u8 bytes[300];
    // Two reads of 3 and 13 bytes fill bytes 0 to 15 in turn, and those 16 bytes are printed.
    checkEqual(DVCReadDevice(random, bytes, 3), 3, "a read gives what it asks");
    checkEqual(DVCReadDevice(random, bytes + 3, 13), 13, "a second read goes on");
    printf("random");
    for (int i = 0; i < 16; ++i)
        printf(" %u", bytes[i]);
    printf("\n");
    // A 300-byte request is cut to 256, and a zero-byte request returns 0.
    checkEqual(DVCReadDevice(random, bytes, sizeof bytes), 256, "at most 256 bytes a read");
    checkEqual(DVCReadDevice(random, bytes, 0), 0, "an empty read");
    DVCCloseDevice(random);
}

void names() {
    check(DVCOpenDevice("Clock") == 0, "names compare exactly");
    check(DVCOpenDevice("") == 0, "no device without a name");
    check(DVCOpenDevice("a name longer than any device's, and it goes on and on and on to 80")
              == 0,
          "a long name is no device's");
    void* handles[17];
    u32 opened = 0;
    // There are 17 slots and opening stops at the first null, so a count of exactly 16 shows that
    // a 17th open is refused.
    while (opened < 17 && (handles[opened] = DVCOpenDevice("random")) != 0)
        ++opened;
    checkEqual(opened, 16, "sixteen devices open at once");
    while (opened > 0)
        DVCCloseDevice(handles[--opened]);
}

} // namespace

extern "C" int AppMain(const u16*, void*) {
    clock();
    random();
    names();
    // The failure count, so 0 means every check passed.
    return failures;
}
