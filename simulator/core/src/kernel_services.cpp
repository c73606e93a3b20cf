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
