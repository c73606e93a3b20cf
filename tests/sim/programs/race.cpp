// Two tasks add to one counter: the main task in a tight loop, a task of
// higher priority once a kernel tick. As "race.app" the main task's
// read-modify-write is unguarded, and a tick that lands between its load and
// its store loses the other task's addition; as "locked.app" a critical
// section guards it. AppMain returns 0 when every addition counted, 1 when
// one was lost. Which schedule shows the race is what the schedule explorer
// looks for: under the default one the tick lands between blocks of code.
#include "firmware.h"

namespace {

constexpr u8 kTickerPriority = 5;
constexpr u32 kRounds = 50;
constexpr u32 kStackWords = 256;

u32 stack[kStackWords];
volatile u32 counter;
volatile u32 tickerDone;

void ticker(void*) {
    for (u32 i = 0; i < kRounds; ++i) {
        OSTimeDly(1);
        counter = counter + 1;
    }
    tickerDone = 1;
    OSTaskDel(0xFF);
}

} // namespace

extern "C" int AppMain(const u16* path, void*) {
    const bool locked = sameText(scenarioName(path), "locked");
    if (OSTaskCreate(ticker, nullptr, &stack[kStackWords - 1], kTickerPriority) != 0)
        return 2;
    u32 mine = 0;
    while (!tickerDone) {
        if (locked) {
            const u32 saved = OSCPUSaveSR();
            counter = counter + 1;
            OSCPURestoreSR(saved);
        } else {
            counter = counter + 1;
        }
        ++mine;
    }
    const u32 total = counter;
    printf("race: %u of %u additions counted\n", total, mine + kRounds);
    return total == mine + kRounds ? 0 : 1;
}
