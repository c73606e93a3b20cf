#pragma once

#include "vandro/sim/cpu.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vandro::sim {

class GuestMemory;

// The kernel's result codes, as its callers know them.
namespace os {
constexpr uint8_t kNoErr = 0;
constexpr uint8_t kErrEventType = 1;
constexpr uint8_t kErrPeventNull = 4;
constexpr uint8_t kErrInvalidOpt = 7;
constexpr uint8_t kTimeout = 10;
constexpr uint8_t kPrioExist = 40;
constexpr uint8_t kPrioErr = 41; // no task at that priority
constexpr uint8_t kPrioInvalid = 42;
constexpr uint8_t kSemOverflow = 50;
constexpr uint8_t kTaskDelErr = 60;
constexpr uint8_t kTaskDelIdle = 61;
constexpr uint8_t kErrTaskWaiting = 73;

constexpr unsigned kLowestPriority = 63; // the idle task's, never the module's
constexpr unsigned kPrioritySelf = 0xFF;
constexpr uint8_t kDeleteNoPend = 0;
constexpr uint8_t kDeleteAlways = 1;
} // namespace os

enum class Wait { None, Delay, Semaphore, Device };

struct Task {
    uint64_t serial = 0; // tells a recreated priority from the task it replaced
    unsigned priority = 0;
    uint32_t entry = 0; // the task body's address (bit 0: Thumb), for debuggers
    CpuContext context;
    Wait wait = Wait::None;
    uint32_t ticksLeft = 0;  // of a delay, or of a semaphore's time-out (0: none)
    uint32_t semaphore = 0;  // the handle waited on
    uint32_t errAddress = 0; // where the pend's error byte goes when it ends
    uint32_t waitTick = 0;   // the tick count when its semaphore wait began
    bool interruptsMasked = false;

    bool ready() const { return wait == Wait::None; }
};

// A µC/OS-II kernel on one CPU: one task per priority, the smaller number the
// higher priority, and the highest ready task always runs. The run loop asks it
// which task that is; the kernel itself never touches the CPU.
class Kernel {
  public:
    Kernel(GuestMemory& memory, uint32_t tickStart, uint32_t taskReturnAddress);

    // Tasks. `current` is the task whose code is running or was last running.
    uint8_t createTask(uint32_t entry, uint32_t argument, uint32_t stackTop, unsigned priority);
    uint8_t createTask(uint32_t entry, uint32_t argument, uint32_t stackTop, unsigned priority,
                       uint32_t returnAddress);
    uint8_t deleteTask(unsigned priority);
    Task* current() { return task(currentPriority_); }
    Task* task(unsigned priority);
    Task* highestReady();
    void setCurrent(const Task& task) { currentPriority_ = task.priority; }
    unsigned tasksAlive() const;
    std::vector<unsigned> livePriorities() const; // highest first

    // Time.
    uint32_t ticks() const { return ticks_; }
    void delayCurrent(uint16_t ticks);
    void tick();

    // Semaphores; handles are guest addresses, null when none is left.
    uint32_t createSemaphore(uint16_t count);
    // Returns true when the caller holds the semaphore (or met an error, in
    // `err`); false when the caller now waits.
    bool pendSemaphore(uint32_t handle, uint16_t timeout, uint32_t errAddress, uint8_t& err);
    uint8_t postSemaphore(uint32_t handle);
    // Returns the handle when it was not deleted, else null.
    uint32_t deleteSemaphore(uint32_t handle, uint8_t option, uint8_t& err);

    // Device waits: the current task sleeps until a device wakes it.
    void blockCurrentOnDevice();
    void wake(Task& task, uint32_t result);

    // True when no task can ever run again: every live task waits for a
    // semaphore without a time-out, or none is left.
    bool deadlocked() const;

  private:
    struct Semaphore {
        bool used = false;
        uint16_t count = 0;
    };
    Semaphore* semaphore(uint32_t handle);
    void endPend(Task& task, uint8_t err);

    GuestMemory& memory_;
    uint32_t ticks_;
    uint32_t taskReturn_;
    uint64_t nextSerial_ = 1;
    unsigned currentPriority_ = os::kLowestPriority;
    std::array<std::unique_ptr<Task>, os::kLowestPriority + 1> tasks_;
    std::vector<Semaphore> semaphores_;
    std::vector<uint32_t> freeSemaphores_;
};

} // namespace vandro::sim
