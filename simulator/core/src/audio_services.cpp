/*
 * Binds four firmware services to the wave-out device and the system volume: each handler reads
 * the call's arguments, forwards them to the device and sets the call's result.
 */
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"
#include "vandro/sim/wave_out.h"

namespace vandro::sim {

void AudioServices::install(ServiceTable& t) {
    t.provide("waveout_open", [this](ServiceCall& c) {
        c.result(device_.open(WaveFormat::read(c.memory(), c.arg(0))));
    });
    t.provide("waveout_write", [this](ServiceCall& c) {
        // A negative code for a bad handle reaches the guest as the same bits in an unsigned
        // 32-bit result.
        c.result(static_cast<uint32_t>(device_.write(c.arg(0), c.arg(1), c.arg(2))));
    });
    t.provide("waveout_close",
              [this](ServiceCall& c) { c.result(static_cast<uint32_t>(device_.close(c.arg(0)))); });
    t.provide("SYSSetVolume", [this](ServiceCall& c) {
        device_.setVolume(c.signedArg(0));
        c.result(0);
    });
}

} // namespace vandro::sim
