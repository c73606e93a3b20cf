// A stand-in for the firmware's kernel and wave-out device whose tasks the
// test drives by hand: each created task runs on its own thread, but only
// when the test steps it, and only until it next blocks (a sleep or a device
// write) or ends. Everything else the engine calls is recorded.
#pragma once

// Ahead of the C++ library: the firmware's stat record has fields named as
// the host's <sys/stat.h> macros are.
#include "vandro_firmware.h"
#include "vandro_sound.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_heap.h"

namespace audio_test {

// Where a stepped task stopped.
struct Block {
    enum Kind { Sleep, Write, Ended, Stuck } kind = Stuck;
    uint32_t ticks = 0;              // Sleep
    const uint8_t* buffer = nullptr; // Write
    std::vector<uint8_t> data;       // Write: the bytes handed over
};

struct TaskRecord {
    void (*entry)(void*) = nullptr;
    void* arg = nullptr;
    void* stackTop = nullptr;
};

class FakeKernel {
  public:
    FakeKernel();
    ~FakeKernel();
    FakeKernel(const FakeKernel&) = delete;
    FakeKernel& operator=(const FakeKernel&) = delete;

    // The kernel answers OSTaskCreate for this priority with this error.
    void refuse(INT8U prio, INT8U error) { refused_[prio] = error; }
    // waveout_open gives no handle.
    void failOpen() { failOpen_ = true; }
    void clearFaults() {
        refused_.clear();
        failOpen_ = false;
    }

    // Runs the task until it blocks or ends.
    Block step(INT8U prio);
    // Steps the task until it ends; false if it never does.
    bool runToEnd(INT8U prio);
    bool alive(INT8U prio) const;

    std::vector<INT8U> created; // priorities, in creation order
    std::map<INT8U, TaskRecord> records;
    std::vector<INT8U> deleted; // OSTaskDel calls, by priority
    std::vector<waveout_args> opened;
    std::vector<waveout_inst*> closed;
    std::vector<int> volumes; // SYSSetVolume calls
    int writes = 0;
    int criticalDepth = 0;
    int criticalSections = 0;

    waveout_inst* handle() { return reinterpret_cast<waveout_inst*>(&deviceToken_); }

    // Entry points for the fake services.
    INT8U create(void (*entry)(void*), void* arg, void* ptos, INT8U prio);
    void block(Block b);
    [[noreturn]] void endCurrent();
    waveout_inst* open(const waveout_args& args);

    static FakeKernel* current;

  private:
    struct Task {
        std::thread thread;
        bool ended = false;
    };
    void runTask(INT8U prio, void (*entry)(void*), void* arg);
    void waitTurn(std::unique_lock<std::mutex>& lock, INT8U prio);

    std::map<INT8U, INT8U> refused_;
    bool failOpen_ = false;
    int deviceToken_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int turn_ = -1; // priority of the task allowed to run; -1: the test
    bool shuttingDown_ = false;
    Block last_;
    std::map<INT8U, Task> tasks_;
};

// Unwinds a task's thread when the task deletes itself or the test ends.
struct TaskExit {};

} // namespace audio_test
