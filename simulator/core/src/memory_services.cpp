#include "vandro/sim/cpu.h"
#include "vandro/sim/firmware_heap.h"
#include "vandro/sim/run_control.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"

#include <cstdio>

namespace vandro::sim {

void MemoryServices::install(ServiceTable& t) {
    t.provide("malloc", [this](ServiceCall& c) { c.result(heap_.allocate(c.arg(0))); });
    t.provide("free", [this](ServiceCall& c) {
        const uint32_t block = c.arg(0);
        if (block == 0 || heap_.release(block))
            return;
        char text[128];
        std::snprintf(text, sizeof text,
                      "free(0x%08x) of a block the firmware heap does not hold "
                      "(called from 0x%08x)",
                      block, c.returnAddress());
        StopSite site;
        site.kind = "free of a block the firmware heap does not hold";
        site.address = block;
        control_.stop(Outcome::GuestFault, text, std::move(site));
    });
    // Code the module wrote itself becomes visible only after these calls, as
    // on the console; the translations of the old bytes go with them.
    t.provide("FlushDCache", [this](ServiceCall& c) {
        cpu_.dropChangedCode();
        c.result(0);
    });
    t.provide("InvalidICache", [this](ServiceCall& c) {
        cpu_.dropChangedCode();
        c.result(0);
    });
}

} // namespace vandro::sim
