/*
 * Keeps the simulated kernel's tasks, one slot per priority, along with a tick count and a fixed
 * pool of counting semaphores. highestReady scans from index 0, so a lower number wins. A
 * semaphore handle is a guest address of one block inside layout::kEventBlocks, and semaphore()
 * accepts it only when it lands exactly on a used block. A task stops being ready through
 * delayCurrent, pendSemaphore or blockCurrentOnDevice. It becomes ready again through tick,
 * endPend (on a post, a delete or a time-out) or wake. A waiting task's pend error goes into guest
 * memory only when the wait ends.
 */
#include "vandro/sim/kernel.h"

#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"

namespace vandro::sim {

Kernel::Kernel(GuestMemory& memory, uint32_t tickStart, uint32_t taskReturnAddress)
    : memory_(memory), ticks_(tickStart), taskReturn_(taskReturnAddress),
      semaphores_(layout::kEventCount) {
    // Handed out lowest first: the free list is a stack.
    for (uint32_t i = layout::kEventCount; i-- > 0;)
        freeSemaphores_.push_back(i);
}

Task* Kernel::task(unsigned priority) {
    return priority < tasks_.size() ? tasks_[priority].get() : nullptr;
}

uint8_t Kernel::createTask(uint32_t entry, uint32_t argument, uint32_t stackTop,
                           unsigned priority) {
    return createTask(entry, argument, stackTop, priority, taskReturn_);
}

uint8_t Kernel::createTask(uint32_t entry, uint32_t argument, uint32_t stackTop, unsigned priority,
                           uint32_t returnAddress) {
    // kLowestPriority itself is refused here, and deleteTask answers kTaskDelIdle for it.
    if (priority >= os::kLowestPriority)
        return os::kPrioInvalid;
    if (tasks_[priority])
        return os::kPrioExist;
    auto task = std::make_unique<Task>();
    task->serial = nextSerial_++;
    task->priority = priority;
    task->entry = entry;
    // The top word belongs to the stack; the first push lands on it. The
    // procedure call standard wants an 8-byte aligned stack at entry.
    const uint32_t sp = (stackTop + 4) & ~7u;
    task->context = CpuContext::startingAt(entry, sp, returnAddress, argument);
    tasks_[priority] = std::move(task);
    return os::kNoErr;
}

uint8_t Kernel::deleteTask(unsigned priority) {
    // The self priority resolves to the running task's priority before the range checks, so a task
    // deleting itself passes through the same checks.
    if (priority == os::kPrioritySelf)
        priority = currentPriority_;
    if (priority == os::kLowestPriority)
        return os::kTaskDelIdle;
    if (priority > os::kLowestPriority)
        return os::kPrioInvalid;
    if (!tasks_[priority])
        return os::kTaskDelErr;
    // This frees the Task. Code that keeps a Task pointer compares serial against the task now
    // found at that priority to notice the change.
    tasks_[priority].reset();
    return os::kNoErr;
}

Task* Kernel::highestReady() {
    for (auto& task : tasks_)
        if (task && task->ready())
            return task.get();
    return nullptr;
}

unsigned Kernel::tasksAlive() const {
    unsigned n = 0;
    for (auto& task : tasks_)
        n += task ? 1 : 0;
    return n;
}

std::vector<unsigned> Kernel::livePriorities() const {
    std::vector<unsigned> priorities;
    for (auto& task : tasks_)
        if (task)
            priorities.push_back(task->priority);
    return priorities;
}

void Kernel::delayCurrent(uint16_t ticks) {
    Task* task = current();
    if (!task || ticks == 0)
        return;
    task->wait = Wait::Delay;
    task->ticksLeft = ticks;
}

void Kernel::tick() {
    ++ticks_;
    for (auto& task : tasks_) {
        // Only waits with ticks left count down, so a pend with time-out 0 is never timed out.
        // When a count reaches zero, a delay simply ends, while a pend ends through endPend with
        // kTimeout, which writes the error byte.
        if (!task || task->ticksLeft == 0)
            continue;
        if (task->wait != Wait::Delay && task->wait != Wait::Semaphore)
            continue;
        if (--task->ticksLeft != 0)
            continue;
        if (task->wait == Wait::Delay)
            task->wait = Wait::None;
        else
            endPend(*task, os::kTimeout);
    }
}

Kernel::Semaphore* Kernel::semaphore(uint32_t handle) {
    if (handle < layout::kEventBlocks)
        return nullptr;
    // For example, kEventBlocks + 2*kEventBlockSize maps to index 2, and an address in the middle
    // of a block fails the modulo test.
    const uint32_t offset = handle - layout::kEventBlocks;
    if (offset % layout::kEventBlockSize != 0)
        return nullptr;
    const uint32_t index = offset / layout::kEventBlockSize;
    if (index >= semaphores_.size() || !semaphores_[index].used)
        return nullptr;
    return &semaphores_[index];
}

uint32_t Kernel::createSemaphore(uint16_t count) {
    // With the pool used up the result is 0, and a zero handle later draws kErrPeventNull.
    if (freeSemaphores_.empty())
        return 0;
    const uint32_t index = freeSemaphores_.back();
    freeSemaphores_.pop_back();
    semaphores_[index] = Semaphore{true, count};
    return layout::kEventBlocks + index * layout::kEventBlockSize;
}

bool Kernel::pendSemaphore(uint32_t handle, uint16_t timeout, uint32_t errAddress, uint8_t& err) {
    Semaphore* sem = semaphore(handle);
    // Returning true means the call ended without waiting and err is final.
    if (!sem) {
        err = handle == 0 ? os::kErrPeventNull : os::kErrEventType;
        return true;
    }
    if (sem->count > 0) {
        --sem->count;
        err = os::kNoErr;
        return true;
    }
    Task* task = current();
    // Returning false leaves the caller waiting, with ticksLeft set to timeout (0 meaning none).
    // waitTick marks when the wait began, so a caller can measure how long it has lasted.
    task->wait = Wait::Semaphore;
    task->semaphore = handle;
    task->ticksLeft = timeout;
    task->errAddress = errAddress;
    task->waitTick = ticks_;
    return false;
}

void Kernel::endPend(Task& task, uint8_t err) {
    task.wait = Wait::None;
    task.ticksLeft = 0;
    task.semaphore = 0;
    if (task.errAddress)
        memory_.write8(task.errAddress, err);
}

uint8_t Kernel::postSemaphore(uint32_t handle) {
    Semaphore* sem = semaphore(handle);
    if (!sem)
        return handle == 0 ? os::kErrPeventNull : os::kErrEventType;
    // A post hands itself to the first waiter in priority order and leaves count alone. Only with
    // no waiter does count grow, up to 0xFFFF.
    for (auto& task : tasks_) {
        if (task && task->wait == Wait::Semaphore && task->semaphore == handle) {
            endPend(*task, os::kNoErr);
            return os::kNoErr;
        }
    }
    if (sem->count == 0xFFFF)
        return os::kSemOverflow;
    ++sem->count;
    return os::kNoErr;
}

uint32_t Kernel::deleteSemaphore(uint32_t handle, uint8_t option, uint8_t& err) {
    Semaphore* sem = semaphore(handle);
    if (!sem) {
        err = handle == 0 ? os::kErrPeventNull : os::kErrEventType;
        return handle;
    }
    bool waited = false;
    for (auto& task : tasks_)
        waited |= task && task->wait == Wait::Semaphore && task->semaphore == handle;
    // An invalid option, or kDeleteNoPend with a waiter, returns the handle unchanged and touches
    // no task.
    if (option != os::kDeleteNoPend && option != os::kDeleteAlways) {
        err = os::kErrInvalidOpt;
        return handle;
    }
    if (waited && option == os::kDeleteNoPend) {
        err = os::kErrTaskWaiting;
        return handle;
    }
    // With kDeleteAlways every waiter resumes with kNoErr. The block is cleared and its index goes
    // back on top of the free list, so it is handed out next.
    for (auto& task : tasks_)
        if (task && task->wait == Wait::Semaphore && task->semaphore == handle)
            endPend(*task, os::kNoErr);
    *sem = Semaphore{};
    freeSemaphores_.push_back((handle - layout::kEventBlocks) / layout::kEventBlockSize);
    err = os::kNoErr;
    return 0;
}

void Kernel::blockCurrentOnDevice() {
    if (Task* task = current())
        task->wait = Wait::Device;
}

void Kernel::wake(Task& task, uint32_t result) {
    task.wait = Wait::None;
    // r0 carries the call's return value once the task's context is loaded again.
    task.context.regs[0] = result;
}

bool Kernel::deadlocked() const {
    // A live task that is ready, delayed, waiting on a device or pending with a time-out makes
    // this false. With no live tasks at all the result is true.
    for (auto& task : tasks_) {
        if (!task)
            continue;
        if (task->wait != Wait::Semaphore || task->ticksLeft != 0)
            return false;
    }
    return true;
}

} // namespace vandro::sim
