// The console's sound output engine. The play task hands the three buffers
// to the wave-out device in ring order and is paced by the device's blocking
// write; the update task refills, through the client's callback, every buffer
// the device has been given since its last pass. The engine takes no lock:
// the play task outranks the update task, so the update task only looks at
// curReadBuffer while the play task is blocked or asleep.
#include <string.h>

#include "runtime/exit_task.h"
#include "vandro_firmware.h"
#include "vandro_sound.h"

namespace {

const int32_t bufferCount = 3;
const INT8U playTaskPrio = 5;
const INT8U updateTaskPrio = 6;
const uint32_t playStackWords = 1024;
// The whole client callback runs here: the mixer and the music decoding.
const uint32_t updateStackWords = 32768;
const uint32_t lastErrorSize = 256;

} // namespace

static vandroSoundCallback getDataCallback;
static uint32_t vandroSoundBufferSize;
static uint8_t* vandroSoundBufferTotal;
static uint8_t* vandroSoundBuffers[bufferCount];

// Shared between the tasks and the client: every read must reach memory.
static volatile int32_t curReadBuffer;
static int32_t curWriteBuffer;
static volatile int32_t soundThreadPause;
// 0 while running; close sets 1 and each task adds 1 as it ends.
static volatile int32_t soundThreadExit;

static bool vandroSoundStarted;
// The engine's tasks that ended in an exit from the callback: close does not
// wait for them.
static volatile int32_t tasksEndedByExit;
static char _lastError[lastErrorSize];
static waveout_inst* woHandle;

static OS_STK TaskStkPlay[playStackWords];
static OS_STK TaskStkUpdate[updateStackWords];

static void setLastError(const char* text) {
    uint32_t i = 0;
    for (; text[i] != '\0' && i + 1 < lastErrorSize; ++i) {
        _lastError[i] = text[i];
    }
    _lastError[i] = '\0';
}

// A size whose block cannot be addressed, or an empty one, gets no block: an
// empty buffer plays for no time, so the device could not pace the play task,
// which would then starve every task below it.
static bool allocateBuffers(uint32_t bufsize) {
    if (bufsize == 0 || bufsize > UINT32_MAX / bufferCount) {
        return false;
    }
    vandroSoundBufferTotal = static_cast<uint8_t*>(_malloc(bufsize * bufferCount));
    if (vandroSoundBufferTotal == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < bufferCount; ++i) {
        vandroSoundBuffers[i] = vandroSoundBufferTotal + i * bufsize;
    }
    return true;
}

static void releaseBuffers(void) {
    if (vandroSoundBufferTotal != nullptr) {
        _free(vandroSoundBufferTotal);
        vandroSoundBufferTotal = nullptr;
    }
    for (int32_t i = 0; i < bufferCount; ++i) {
        vandroSoundBuffers[i] = nullptr;
    }
}

static void closeDevice(void) {
    waveout_close(woHandle);
    woHandle = nullptr;
}

// Both tasks may end in the same tick and the play task can preempt the
// update task anywhere, so the count is raised with the scheduler held off;
// a lost increment would leave close waiting for ever.
static void endTask(INT8U prio) {
    OS_CPU_SR cpu_sr = OSCPUSaveSR();
    soundThreadExit = soundThreadExit + 1;
    OSCPURestoreSR(cpu_sr);
    OSTaskDel(prio);
}

// Busy-waits: the engine's tasks outrank every client, so they run whenever
// they are ready and the poll only fills the time they leave over.
// exit in the sound's callback, on the update task (runtime/exit_task.cpp):
// the engine's task ends as it does when the sound closes, so that closing
// it, in an exit handler's SDL_Quit, goes on.
static void endOnExit(void) {
    OS_TASK_INFO self;
    if (OSTaskQuery(0xFF, &self) != OS_ERR_NONE) {
        return;
    }
    if (self.prio == updateTaskPrio || self.prio == playTaskPrio) {
        OS_CPU_SR cpu_sr = OSCPUSaveSR();
        tasksEndedByExit = tasksEndedByExit + 1;
        OSCPURestoreSR(cpu_sr);
        OSTaskDel(self.prio);
    }
}

static void stopTasks(int32_t running) {
    soundThreadExit = 1;
    while (soundThreadExit < 1 + running - tasksEndedByExit) {
    }
}

static int32_t nextBuffer(int32_t i) {
    return i + 1 == bufferCount ? 0 : i + 1;
}

static bool startTask(void (*entry)(void*), OS_STK* stack, uint32_t words, INT8U prio) {
    return OSTaskCreate(entry, nullptr, &stack[words - 1], prio) == OS_ERR_NONE;
}

extern "C" void _vandroSoundPlay(void* none) {
    (void)none;
    do {
        if (soundThreadPause) {
            OSTimeDly(1);
        } else {
            // Published in one store, so no reader ever sees an index of 3.
            int32_t next = nextBuffer(curReadBuffer);
            curReadBuffer = next;
            waveout_write(woHandle, vandroSoundBuffers[next], vandroSoundBufferSize);
        }
    } while (soundThreadExit == 0);
    endTask(playTaskPrio);
}

extern "C" void _vandroSoundUpdate(void* none) {
    (void)none;
    while (soundThreadExit == 0) {
        while (curWriteBuffer != curReadBuffer) {
            getDataCallback(vandroSoundBuffers[curWriteBuffer], vandroSoundBufferSize);
            curWriteBuffer = nextBuffer(curWriteBuffer);
        }
        OSTimeDly(1);
    }
    endTask(updateTaskPrio);
}

// Undoes a half-done start: the tasks already running are stopped before
// the device they write to is closed and their buffers are freed.
static int failStart(const char* text, int32_t running) {
    setLastError(text);
    if (running > 0) {
        stopTasks(running);
    }
    closeDevice();
    releaseBuffers();
    return -1;
}

extern "C" int vandroSoundInit(waveout_args waveformat, uint32_t bufsize,
                               vandroSoundCallback callback) {
    // A second start would take over the running tasks' buffers and device.
    if (vandroSoundStarted) {
        return -1;
    }
    getDataCallback = callback;
    vandroSoundBufferSize = bufsize;
    // Without a callback the update task would call through an empty pointer.
    if (callback == nullptr || !allocateBuffers(bufsize)) {
        return -1;
    }
    vandroSoundClearBuffers();
    setLastError("No Error");
    vandroSoundVolume = static_cast<int8_t>(waveformat.volume);

    woHandle = static_cast<waveout_inst*>(waveout_open(&waveformat));
    if (woHandle == nullptr) {
        setLastError("Unable to open the wave-out device");
        releaseBuffers();
        return -1;
    }

    curReadBuffer = 0;
    curWriteBuffer = 0;
    soundThreadExit = 0;
    tasksEndedByExit = 0;
    soundThreadPause = 1;
    if (!startTask(_vandroSoundPlay, TaskStkPlay, playStackWords, playTaskPrio)) {
        return failStart("Unable to start the play task", 0);
    }
    if (!startTask(_vandroSoundUpdate, TaskStkUpdate, updateStackWords, updateTaskPrio)) {
        return failStart("Unable to start the update task", 1);
    }
    vandroSoundStarted = true;
    _exit_add_task_ender(endOnExit);
    return 0;
}

extern "C" void vandroSoundClose(void) {
    if (!vandroSoundStarted) {
        return;
    }
    soundThreadPause = 1;
    stopTasks(2);
    releaseBuffers();
    closeDevice();
    vandroSoundStarted = false;
}

extern "C" void vandroSoundPause(bool b) {
    soundThreadPause = b ? 1 : 0;
}

extern "C" bool vandroSoundIsPaused(void) {
    return soundThreadPause != 0;
}

extern "C" void vandroSoundClearBuffers(void) {
    if (vandroSoundBufferTotal != nullptr) {
        memset(vandroSoundBufferTotal, 0, vandroSoundBufferSize * bufferCount);
    }
}

extern "C" const char* vandroSoundLastError(void) {
    return _lastError;
}

// On the console the firmware owns the output level.
extern "C" void _vandroSoundSetVolume(int8_t v) {
    SYSSetVolume(v);
}
