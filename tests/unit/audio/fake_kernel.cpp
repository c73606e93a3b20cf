/*
 * Runs each created task on its own thread but lets only one move at a time. A task thread waits
 * until turn_ holds its priority, and the test hands it the turn with step, which waits until the
 * task gives it back by blocking in a kernel call or by ending. Blocking calls record what the
 * task was doing in last_, which step returns. All shared state is under mutex_, and cv_ carries
 * every change of turn.
 */
#include "fake_kernel.h"

#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

namespace audio_test {

namespace {

// Priority of the task whose thread this is; -1 on the test's own threads.
thread_local int currentTask = -1;

const INT8U osPrioExist = 40;
const auto stepTimeout = std::chrono::seconds(5);
const int maxStepsToEnd = 1000000;

} // namespace

FakeKernel* FakeKernel::current = nullptr;

FakeKernel::FakeKernel() {
    current = this;
}

// Setting shuttingDown_ makes every waiting task throw TaskExit out of waitTurn, so each thread
// unwinds and can be joined.
FakeKernel::~FakeKernel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shuttingDown_ = true;
    }
    cv_.notify_all();
    for (auto& entry : tasks_) {
        if (entry.second.thread.joinable()) {
            entry.second.thread.join();
        }
    }
    current = nullptr;
}

INT8U FakeKernel::create(void (*entry)(void*), void* arg, void* ptos, INT8U prio) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A priority listed in refused_ gets its stored code and no thread.
    auto refusal = refused_.find(prio);
    if (refusal != refused_.end()) {
        return refusal->second;
    }
    Task& task = tasks_[prio];
    if (task.thread.joinable()) {
        if (!task.ended) {
            return osPrioExist;
        }
        // The earlier task of this priority has ended; its thread is done.
        lock.unlock();
        task.thread.join();
        lock.lock();
    }
    created.push_back(prio);
    records[prio] = TaskRecord{entry, arg, ptos};
    task.ended = false;
    // The new thread does not run entry yet; it waits for its first step.
    task.thread = std::thread(&FakeKernel::runTask, this, prio, entry, arg);
    return OS_ERR_NONE;
}

void FakeKernel::waitTurn(std::unique_lock<std::mutex>& lock, INT8U prio) {
    cv_.wait(lock, [&] { return turn_ == prio || shuttingDown_; });
    if (shuttingDown_) {
        throw TaskExit{};
    }
}

void FakeKernel::runTask(INT8U prio, void (*entry)(void*), void* arg) {
    currentTask = prio;
    try {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            waitTurn(lock, prio);
        }
        entry(arg);
    } catch (const TaskExit&) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_[prio].ended = true;
    last_ = Block{};
    last_.kind = Block::Ended;
    // Clearing turn_ after marking the end wakes the step waiting for this task, which then
    // returns last_ as Ended.
    turn_ = -1;
    cv_.notify_all();
}

void FakeKernel::block(Block b) {
    if (currentTask < 0) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    last_ = std::move(b);
    // Record first, then hand the turn back and wait for the next step; the order lets step read
    // last_ as soon as it wakes.
    turn_ = -1;
    cv_.notify_all();
    waitTurn(lock, static_cast<INT8U>(currentTask));
}

void FakeKernel::endCurrent() {
    throw TaskExit{};
}

Block FakeKernel::step(INT8U prio) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = tasks_.find(prio);
    if (it == tasks_.end() || it->second.ended) {
        Block gone;
        gone.kind = Block::Ended;
        return gone;
    }
    turn_ = prio;
    cv_.notify_all();
    // With no hand-back within five seconds the step returns a default Block rather than waiting
    // for ever.
    if (!cv_.wait_for(lock, stepTimeout, [&] { return turn_ == -1; })) {
        return Block{};
    }
    return last_;
}

bool FakeKernel::runToEnd(INT8U prio) {
    // Steps until the task ends, returning false on a Stuck block or after a million steps.
    for (int i = 0; i < maxStepsToEnd; ++i) {
        Block b = step(prio);
        if (b.kind == Block::Ended) {
            return true;
        }
        if (b.kind == Block::Stuck) {
            return false;
        }
    }
    return false;
}

bool FakeKernel::alive(INT8U prio) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tasks_.find(prio);
    return it != tasks_.end() && !it->second.ended;
}

waveout_inst* FakeKernel::open(const waveout_args& args) {
    opened.push_back(args);
    return failOpen_ ? nullptr : handle();
}

} // namespace audio_test

using audio_test::Block;
using audio_test::FakeKernel;

extern "C" {

INT8U OSTaskCreate(void (*task)(void* pdata), void* pdata, void* ptos, INT8U prio) {
    return FakeKernel::current->create(task, pdata, ptos, prio);
}

INT8U OSTaskDel(INT8U prio) {
    FakeKernel::current->deleted.push_back(prio);
    // Deleting the calling task unwinds it to runTask; deleting any other only records the
    // priority.
    if (prio == audio_test::currentTask) {
        FakeKernel::current->endCurrent();
    }
    return OS_ERR_NONE;
}

INT8U OSTaskQuery(INT8U prio, OS_TASK_INFO* info) {
    *info = OS_TASK_INFO{};
    info->prio = prio == 0xFF ? static_cast<INT8U>(audio_test::currentTask) : prio;
    return OS_ERR_NONE;
}

// The runtime's exit on a task other than the main one: these tests never exit.
void _exit_add_task_ender(void (*)(void)) {}

void OSTimeDly(INT16U ticks) {
    Block b;
    b.kind = Block::Sleep;
    b.ticks = ticks;
    FakeKernel::current->block(std::move(b));
}

OS_CPU_SR OSCPUSaveSR(void) {
    ++FakeKernel::current->criticalDepth;
    ++FakeKernel::current->criticalSections;
    return 0x13;
}

void OSCPURestoreSR(OS_CPU_SR) {
    --FakeKernel::current->criticalDepth;
}

void* waveout_open(void* args) {
    return FakeKernel::current->open(*static_cast<const waveout_args*>(args));
}

int waveout_write(void* handle, const void* buffer, uint32_t count) {
    FakeKernel& kernel = *FakeKernel::current;
    if (handle != kernel.handle()) {
        ADD_FAILURE() << "write to a handle the device never gave";
    }
    ++kernel.writes;
    Block b;
    b.kind = Block::Write;
    b.buffer = static_cast<const uint8_t*>(buffer);
    // The bytes are copied as well as the address kept, so the test sees what was written even
    // after the driver reuses the buffer.
    b.data.assign(b.buffer, b.buffer + count);
    // Each write blocks, so one step runs the task up to its next write or sleep.
    kernel.block(std::move(b));
    return static_cast<int>(count);
}

int waveout_close(void* handle) {
    FakeKernel::current->closed.push_back(static_cast<waveout_inst*>(handle));
    return 0;
}

void SYSSetVolume(int volume) {
    FakeKernel::current->volumes.push_back(volume);
}

} // extern "C"
