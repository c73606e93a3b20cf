#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/panel.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"
#include "vandro/sim/virtual_clock.h"

namespace vandro::sim {

void DisplayServices::install(ServiceTable& t) {
    t.provide("LCDGetFB", [](ServiceCall& c) { c.result(layout::kFramebuffer); });
    t.provide("LCDFlushFB", [this](ServiceCall& c) {
        panel_.flush();
        c.result(0);
    });
    t.provide("kbd_get_status", [this](ServiceCall& c) {
        const uint32_t record = c.arg(0);
        c.memory().at(record, 12);
        const uint32_t status = host_.keys(clock_.micros()).status;
        c.memory().write32(record, status & ~lastStatus_);     // pressed since last time
        c.memory().write32(record + 4, lastStatus_ & ~status); // released since last time
        c.memory().write32(record + 8, status);
        lastStatus_ = status;
        c.result(0);
    });
    t.provide("sys_judge_event", [this](ServiceCall& c) {
        quit_.sample(host_.keys(clock_.micros()).quit);
        c.result(quit_.take() ? static_cast<uint32_t>(-1) : 0);
    });
}

void DisplayServices::tick() {
    // The current time, not the tick's: a service call may already have read
    // the keys a little past the tick, and the host sees time move forward.
    quit_.sample(host_.keys(clock_.micros()).quit);
}

} // namespace vandro::sim
