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
    // Tp_Get_Pos(record): an 8-byte record, x and y in panel pixels as 16-bit
    // words, then 1 while the panel is touched (0 not), three zero bytes; the
    // result is that same 1 or 0. Untouched, x and y are where it was last
    // touched.
    t.provide("Tp_Get_Pos", [this](ServiceCall& c) {
        const uint32_t record = c.arg(0);
        c.memory().at(record, 8);
        const Touch touch = touch_.read(host_.keys(clock_.micros()).touch);
        c.memory().write32(record, uint32_t(touch.y) << 16 | touch.x);
        c.memory().write32(record + 4, touch.pressed ? 1 : 0);
        c.result(touch.pressed ? 1 : 0);
    });
}

void DisplayServices::tick() {
    // The current time, not the tick's: a service call may already have read
    // the keys a little past the tick, and the host sees time move forward.
    const KeyState now = host_.keys(clock_.micros());
    quit_.sample(now.quit);
    touch_.sample(now.touch);
}

} // namespace vandro::sim
