#include "vandro/sim/guest_memory.h"
#include "vandro/sim/kernel.h"
#include "vandro/sim/run_control.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"

#include <ostream>

namespace vandro::sim {

namespace {
constexpr uint32_t kStatusMasked = 0xC0; // IRQ and FIQ disabled
constexpr uint32_t kStatusUser = 0x10;

void writeErr(ServiceCall& call, uint32_t address, uint8_t err) {
    if (address)
        call.memory().write8(address, err);
}
} // namespace

// OSTaskQuery(prio, record): what the kernel knows of the task at `prio` (or
// of the caller, for the "self" priority 0xFF), written as a 16-byte record:
// byte 0 its priority; byte 1 what it waits for (0 nothing, 1 a semaphore,
// 2 a delay, 3 a device); bytes 2 and 3 zero; then 32-bit words: the ticks
// left of its delay or time-out (0: none), the semaphore it waits on (0:
// none) and its body's address. Results: 0, 41 when no task has that
// priority, 42 for a priority past the lowest.
uint32_t KernelServices::queryTask(ServiceCall& c) {
    const unsigned prio = c.arg(0) & 0xFF;
    if (prio != os::kPrioritySelf && prio > os::kLowestPriority)
        return os::kPrioInvalid;
    const Task* task = prio == os::kPrioritySelf ? kernel_.current() : kernel_.task(prio);
    if (task == nullptr)
        return os::kPrioErr;
    const uint32_t record = c.arg(1);
    c.memory().at(record, 16); // a bad record faults before anything is written
    uint8_t waits = 0;
    switch (task->wait) {
    case Wait::None: waits = 0; break;
    case Wait::Semaphore: waits = 1; break;
    case Wait::Delay: waits = 2; break;
    case Wait::Device: waits = 3; break;
    }
    c.memory().write32(record, 0);
    c.memory().write8(record, static_cast<uint8_t>(task->priority));
    c.memory().write8(record + 1, waits);
    c.memory().write32(record + 4, task->ticksLeft);
    c.memory().write32(record + 8, task->wait == Wait::Semaphore ? task->semaphore : 0);
    c.memory().write32(record + 12, task->entry);
    return os::kNoErr;
}

void KernelServices::install(ServiceTable& t) {
    t.provide("OSTaskCreate", [this](ServiceCall& c) {
        c.result(kernel_.createTask(c.arg(0), c.arg(1), c.arg(2), c.arg(3) & 0xFF));
    });
    t.provide("OSTaskDel",
              [this](ServiceCall& c) { c.result(kernel_.deleteTask(c.arg(0) & 0xFF)); });
    t.provide("OSTimeDly", [this](ServiceCall& c) {
        kernel_.delayCurrent(static_cast<uint16_t>(c.arg(0)));
        c.result(0);
    });
    t.provide("OSTimeGet", [this](ServiceCall& c) { c.result(kernel_.ticks()); });
    t.provide("OSTaskQuery", [this](ServiceCall& c) { c.result(queryTask(c)); });
    t.provide("OSSemCreate", [this](ServiceCall& c) {
        c.result(kernel_.createSemaphore(static_cast<uint16_t>(c.arg(0))));
    });
    t.provide("OSSemPend", [this](ServiceCall& c) {
        const uint32_t errAddress = c.arg(2);
        if (errAddress)
            c.memory().at(errAddress, 1); // fault before waiting, not after
        uint8_t err = 0;
        if (kernel_.pendSemaphore(c.arg(0), static_cast<uint16_t>(c.arg(1)), errAddress, err))
            writeErr(c, errAddress, err);
        c.result(0);
    });
    t.provide("OSSemPost", [this](ServiceCall& c) { c.result(kernel_.postSemaphore(c.arg(0))); });
    t.provide("OSSemDel", [this](ServiceCall& c) {
        const uint32_t errAddress = c.arg(2);
        if (errAddress)
            c.memory().at(errAddress, 1);
        uint8_t err = 0;
        c.result(kernel_.deleteSemaphore(c.arg(0), static_cast<uint8_t>(c.arg(1)), err));
        writeErr(c, errAddress, err);
    });
    t.provide("OSCPUSaveSR", [this](ServiceCall& c) {
        Task* task = kernel_.current();
        c.result(kStatusUser | (task->interruptsMasked ? kStatusMasked : 0));
        task->interruptsMasked = true;
    });
    t.provide("OSCPURestoreSR", [this](ServiceCall& c) {
        kernel_.current()->interruptsMasked = (c.arg(0) & 0x80) != 0;
        c.result(0);
    });

    t.provideInternal(ServiceTable::kAppReturn, [this](ServiceCall& c) {
        const int32_t result = c.signedArg(0);
        kernel_.deleteTask(os::kPrioritySelf); // what is left alive is the module's doing
        control_.stop(Outcome::Returned, "AppMain returned " + std::to_string(result), result);
    });
    t.provideInternal(ServiceTable::kTaskReturn, [this](ServiceCall&) {
        // A task body must not return; ending the task is the kindest reading.
        Task* task = kernel_.current();
        log_ << "vandro-sim: the task at priority " << task->priority
             << " returned from its body; it is deleted\n";
        kernel_.deleteTask(os::kPrioritySelf);
    });
}

} // namespace vandro::sim
