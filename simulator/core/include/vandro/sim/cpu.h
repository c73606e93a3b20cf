#pragma once

#include "vandro/sim/host_cycles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Dynarmic {
enum class HaltReason : std::uint32_t;
}

namespace vandro::sim {

class GuestMemory;
class VirtualClock;

// The registers of one guest thread of execution, as the kernel keeps them for
// a task that is not running.
struct CpuContext {
    static constexpr uint32_t kUserMode = 0x10;
    static constexpr uint32_t kThumbBit = 0x20;

    std::array<uint32_t, 16> regs{};
    std::array<uint32_t, 64> extRegs{};
    uint32_t cpsr = kUserMode;
    uint32_t fpscr = 0;

    // A fresh context that starts at `entry` (bit 0 selects Thumb).
    static CpuContext startingAt(uint32_t entry, uint32_t sp, uint32_t lr, uint32_t r0);
};

// What stopped the guest where it should not have stopped.
struct CpuFault {
    enum class Kind { BadAccess, BadFetch, Undefined, Unpredictable, Breakpoint };
    Kind kind = Kind::BadAccess;
    uint32_t pc = 0;
    uint32_t address = 0; // of the data access, for BadAccess
    bool write = false;
    CpuContext context;

    // The kind in words, e.g. "memory access outside guest RAM".
    const char* kindText() const;
    // One line: what, where, which instruction.
    std::string summary(const GuestMemory& memory) const;
    // The registers, four to a line.
    std::string registers() const;
};

// An access a watch filter stopped before its instruction ran.
struct WatchHit {
    uint32_t address = 0;
    uint32_t size = 0;
    bool write = false;
};

// How often a piece of translated code ran, for coverage: the instructions
// from `start` to `last` (the address of the last of them) ran `count` times,
// all of them each time (a fault in between aside).
struct BlockCount {
    uint32_t start = 0;
    uint32_t last = 0;
    uint64_t count = 0;
};

// Receives the supervisor calls the guest makes. It may read and change the
// registers and halt the CPU, but must not run it.
class SupervisorCalls {
  public:
    virtual ~SupervisorCalls() = default;
    virtual void supervisorCall(uint32_t number) = 0;
};

// The guest CPU: an ARMv5TE core (ARM and Thumb) on Dynarmic's JIT, reaching
// guest RAM through its page table and counting one cycle per instruction on
// the virtual clock.
class Cpu {
  public:
    // Watch: an access the memory's watch filter stopped; the pc is the
    // instruction that made it, which has not run.
    enum class Stop { Budget, Halted, Fault, Watch };

    // preciseFaults: check for a fault after every memory access, so a fault
    // reports the very instruction; costs speed on memory-heavy code.
    Cpu(GuestMemory& memory, VirtualClock& clock, SupervisorCalls& calls, bool preciseFaults);
    // A CPU to attach() before it runs.
    Cpu(GuestMemory& memory, bool preciseFaults);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // Runs until `budget` more cycles have passed, a supervisor call halts it
    // or the guest faults.
    Stop run(uint64_t budget);
    // Runs exactly one instruction (for debuggers).
    Stop step();
    // From within a supervisor call: stop once the call returns.
    void halt();
    // Forgets the fault that stopped the CPU, so that it can run again: a
    // debugger's breakpoint is not the end of the run.
    void clearFault() { fault_.reset(); }
    // Serves another machine from now on: its clock, its calls, no fault;
    // the translated code is kept.
    void attach(VirtualClock& clock, SupervisorCalls& calls);

    uint32_t reg(unsigned n) const;
    void setReg(unsigned n, uint32_t value);
    uint32_t cpsr() const;
    void save(CpuContext& context) const;
    void load(const CpuContext& context);

    void invalidate(uint32_t address, uint32_t size);
    // Drops the translations of every code word that no longer reads as when
    // it was translated: what clearing the whole cache would change, at a
    // fraction of the cost, since the code that stayed the same is kept.
    void dropChangedCode();

    // From now on each block of translated code counts its runs, at a few
    // host instructions a block; the code translated before is translated
    // again. The guest's timing does not change. False when this build of
    // the simulator cannot count.
    bool countBlocks();
    // The blocks that ran since counting started or the counts were zeroed.
    std::vector<BlockCount> blockCounts() const;
    void zeroBlockCounts();

    const std::optional<CpuFault>& fault() const { return fault_; }
    // Host time spent in run() and step() so far, and in the services they called.
    const CpuHostTime& hostTime() const { return hostTime_; }
    // The access that stopped the last run or step with Stop::Watch.
    const std::optional<WatchHit>& watchHit() const { return watchHit_; }

  private:
    Stop finish(Dynarmic::HaltReason reason);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::optional<CpuFault> fault_;
    std::optional<WatchHit> watchHit_;
    CpuHostTime hostTime_;
};

} // namespace vandro::sim
