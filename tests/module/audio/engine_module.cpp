// The sound engine's life on the real kernel: its two tasks, pause, close
// waiting for both tasks, a restart, and every way a start can fail without
// leaving a task, the device or a buffer behind. The module runs below both
// engine tasks, as the game does.
#include <string.h>

#include "kernel_probe.h"
#include "module_check.h"
#include "vandro_sound.h"

namespace {

// Priorities of the engine's play and update tasks; priorityFree on them tells whether each task
// exists.
const INT8U playPrio = 5;
const INT8U updatePrio = 6;
const uint32_t bufSize = 4096; // 1024 stereo frames

// Written by countFill in an engine task and read by the module's task, so it is volatile; it is
// never reset, so checks compare it with earlier readings.
volatile uint32_t fills;

void countFill(uint8_t* buffer, uint32_t len) {
    ++fills;
    memset(buffer, 0, len);
}

waveout_args format() {
    return waveout_args{44100, 16, 2, 20};
}

// Not each other's negation: with only one task alive, both engineTasksRun and engineTasksGone are
// false.
bool engineTasksRun() {
    return !priorityFree(playPrio) && !priorityFree(updatePrio);
}

bool engineTasksGone() {
    return priorityFree(playPrio) && priorityFree(updatePrio);
}

// Probes by opening and closing the device itself, and a failed open means another holder has it;
// call it only where the engine must not be holding the device.
bool deviceFree() {
    waveout_args args = format();
    void* handle = waveout_open(&args);
    if (handle == nullptr) {
        return false;
    }
    waveout_close(handle);
    return true;
}

// Close and clear before any init must do no harm; the last error stays empty until an init sets
// "No Error".
void beforeAnyInit() {
    checkThat(!vandroSoundIsPaused(), "not paused before any init");
    checkText(vandroSoundLastError(), "", "last error before any init");
    vandroSoundClose();
    vandroSoundClearBuffers();
}

void playPauseClose() {
    checkEqual(vandroSoundInit(format(), bufSize, countFill), 0, "init");
    checkThat(vandroSoundIsPaused(), "paused after init");
    checkText(vandroSoundLastError(), "No Error", "last error after init");
    checkEqual(vandroSoundGetVolume(), 20, "volume after init");
    checkThat(engineTasksRun(), "both engine tasks run after init");

    OSTimeDly(20);
    checkEqual(fills, 0, "fills while paused since init");

    vandroSoundPause(false);
    OSTimeDly(50);
    uint32_t played = fills;
    checkThat(played >= 10, "buffers refilled while playing");

    vandroSoundPause(true);
    // The short wait lets any fill already under way finish before settled is taken.
    OSTimeDly(5);
    uint32_t settled = fills;
    OSTimeDly(30);
    checkEqual(fills, settled, "fills while paused");

    vandroSoundPause(false);
    OSTimeDly(10);
    checkThat(fills > settled, "refills resume after the pause");

    vandroSoundClose();
    uint32_t closed = fills;
    checkThat(engineTasksGone(), "close has ended both engine tasks");
    checkThat(deviceFree(), "close has closed the device");
    OSTimeDly(10);
    checkEqual(fills, closed, "fills after close");
    checkText(vandroSoundLastError(), "No Error", "last error after close");
    checkEqual(vandroSoundGetVolume(), 20, "volume after close");
    // Clearing and closing an engine that is already closed must be harmless.
    vandroSoundClearBuffers();
    vandroSoundClose();

    checkEqual(vandroSoundInit(format(), bufSize, countFill), 0, "init after close");
    checkThat(engineTasksRun(), "both engine tasks run again");
    vandroSoundPause(false);
    OSTimeDly(10);
    checkThat(fills > closed, "refills after the restart");
    vandroSoundClose();
    checkThat(engineTasksGone(), "second close has ended both engine tasks");
}

void failsCleanly(const char* expectedError) {
    checkEqual(vandroSoundInit(format(), bufSize, countFill), -1, expectedError);
    checkText(vandroSoundLastError(), expectedError, "last error of a failed start");
}

// Each start is made to fail at one step, by holding the device or one task priority, and must
// undo the steps before it: the device is closed again and any started task is ended.
void startFailures() {
    // The device is taken already: waveout_open gives no handle.
    waveout_args args = format();
    void* busy = waveout_open(&args);
    checkThat(busy != nullptr, "the test opens the device");
    failsCleanly("Unable to open the wave-out device");
    checkThat(engineTasksGone(), "no task after a start without device");
    waveout_close(busy);

    checkThat(occupyPriority(playPrio), "the test takes priority 5");
    failsCleanly("Unable to start the play task");
    checkThat(priorityFree(updatePrio), "no update task after the play task was refused");
    checkThat(deviceFree(), "device closed after the play task was refused");
    releasePriority(playPrio);

    checkThat(occupyPriority(updatePrio), "the test takes priority 6");
    failsCleanly("Unable to start the update task");
    // The update task is refused after the play task has started, so init must stop the play task
    // again.
    checkThat(priorityFree(playPrio), "play task stopped after the update task was refused");
    checkThat(deviceFree(), "device closed after the update task was refused");
    releasePriority(updatePrio);

    vandroSoundClose(); // not started: nothing to do
    checkEqual(vandroSoundInit(format(), bufSize, countFill), 0, "init after the failures");
    checkThat(engineTasksRun(), "both engine tasks run after the failures");
    vandroSoundClose();
}

} // namespace

// The order matters: beforeAnyInit must see an engine never started, and the failure count
// returned is the result the host test reads from the report.
int main(int, char**) {
    beforeAnyInit();
    playPauseClose();
    startFailures();
    note(checkFailures() == 0 ? "audio engine: all checks passed" : "audio engine: checks failed");
    return checkFailures();
}
