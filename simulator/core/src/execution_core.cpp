/*
 * Owns a guest memory and a CPU and prepares them for each run. Memory is cleared, the CPU is
 * attached to the run's clock and calls, and writes to code are passed to the CPU's invalidate.
 */
#include "vandro/sim/execution_core.h"

namespace vandro::sim {

ExecutionCore::ExecutionCore(bool directMemory, bool preciseFaults)
    : directMemory_(directMemory), preciseFaults_(preciseFaults), memory_(directMemory),
      cpu_(memory_, preciseFaults) {}

void ExecutionCore::startRun(VirtualClock& clock, SupervisorCalls& calls) {
    memory_.clear();
    cpu_.attach(clock, calls);
    cpu_.zeroBlockCounts(); // each run's coverage is its own
    memory_.setCodeWriteObserver(
        [this](uint32_t address, uint32_t size) { cpu_.invalidate(address, size); });
}

void ExecutionCore::loaded() {
    cpu_.dropChangedCode();
}

} // namespace vandro::sim
