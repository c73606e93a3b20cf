#pragma once

#include "vandro/sim/cpu.h"
#include "vandro/sim/debug_hook.h"
#include "vandro/sim/device_table.h"
#include "vandro/sim/drive.h"
#include "vandro/sim/drive_space.h"
#include "vandro/sim/execution_core.h"
#include "vandro/sim/fault_entry.h"
#include "vandro/sim/file_table.h"
#include "vandro/sim/folder_search.h"
#include "vandro/sim/firmware_heap.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/heap_guard.h"
#include "vandro/sim/kernel.h"
#include "vandro/sim/loader.h"
#include "vandro/sim/panel.h"
#include "vandro/sim/random_source.h"
#include "vandro/sim/run_control.h"
#include "vandro/sim/schedule.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"
#include "vandro/sim/settings.h"
#include "vandro/sim/virtual_clock.h"
#include "vandro/sim/wall_clock.h"
#include "vandro/sim/wave_out.h"

#include <array>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vandro::sim {

// What a finished run leaves to report.
struct RunStats {
    uint64_t virtualMicros = 0;
    uint64_t instructions = 0;
    uint64_t framesFlushed = 0;
    uint64_t audioBuffersPlayed = 0;
    uint64_t audioUnderruns = 0;
    uint64_t heapBlocksHeld = 0;
    uint64_t heapBytesHeld = 0;
    uint64_t tasksAlive = 0;
    std::vector<unsigned> livePriorities; // of the tasks alive at the end
    // Firmware mallocs made (failed ones included) and the most bytes held at
    // once: the range an allocation-failure or heap-limit sweep must cover.
    uint64_t heapAllocations = 0;
    uint64_t heapPeakBytes = 0;
    // Instructions each task priority executed, for the tasks that ran: how
    // a module's work divides between its tasks.
    std::map<unsigned, uint64_t> instructionsByPriority;
    // Host time of run() and the part of it in translated guest code (see
    // CpuHostTime), in the units of hostCycles(): their ratio says how much
    // of the simulator's time the engine itself takes.
    uint64_t hostCycles = 0;
    uint64_t hostCyclesTranslated = 0;
};

// The simulated console: CPU, kernel, devices and firmware services around
// one module. load() places the module and readies its main task; run() runs
// it to its end on the virtual clock.
class Machine : private SupervisorCalls {
  public:
    // `folder` is the module's host folder, drive A:'s GAME folder; `log`
    // takes the module's debug output (serial and print services).
    Machine(const Settings& settings, HostIo& host, std::ostream& log,
            const std::filesystem::path& folder);
    // A machine on a core that outlives it, to run after others on it: the
    // core's RAM is cleared, its translations kept where the code is the same.
    // The core's directMemory and preciseFaults win over the settings'.
    Machine(const Settings& settings, HostIo& host, std::ostream& log,
            const std::filesystem::path& folder, ExecutionCore& core);
    ~Machine() override;

    // Throws LoadError.
    LoadedModule load(const std::vector<uint8_t>& image, const std::string& fileName);
    RunEnd run();
    RunStats stats() const;

    GuestMemory& memory() { return memory_; }
    Kernel& kernel() { return kernel_; }
    Cpu& cpu() { return cpu_; }
    const VirtualClock& clock() const { return clock_; }
    ServiceTable& services() { return services_; }
    Panel& panel() { return panel_; }
    WaveOut& waveOut() { return waveOut_; }
    const DeviceTable& devices() const { return devices_; }
    FirmwareHeap& heap() { return heap_; }
    const HeapGuard& heapGuard() const { return guard_; }
    RunControl& control() { return control_; }
    const Settings& settings() const { return settings_; }
    // The debugger, profiler or tracer watching the run; null for none.
    void setDebugHook(DebugHook* hook) { hook_ = hook; }

  private:
    // Runs on `shared`, or, when that is null, on `own`.
    Machine(const Settings& settings, HostIo& host, std::ostream& log,
            const std::filesystem::path& folder, std::unique_ptr<ExecutionCore> own,
            ExecutionCore* shared);
    void supervisorCall(uint32_t number) override;
    void installFirmware();
    void writeModulePath(const std::string& path);
    uint64_t nextDeviceEvent() const;
    void processDueEvents();
    void runSlice(Task& task);
    Cpu::Stop runTo(uint64_t budget);
    void idle();
    void checkTimeLimit();
    void checkMainTaskWait();
    bool haltNeeded();
    void faulted(Task& task);
    void serviceEnded(uint32_t number, const uint32_t (&args)[4], bool wasStopped);

    Settings settings_;
    HostIo& host_;
    std::ostream& log_;
    VirtualClock clock_;
    Schedule schedule_;
    std::unique_ptr<ExecutionCore> ownCore_;
    ExecutionCore& core_;
    GuestMemory& memory_;
    RunControl control_;
    Cpu& cpu_;
    Kernel kernel_;
    FirmwareHeap heap_;
    HeapGuard guard_;
    Panel panel_;
    WaveOut waveOut_;
    Drive drive_;
    DriveSpace driveSpace_;
    FileTable files_;
    FolderSearches searches_;
    WallClock wallClock_;
    RandomSource randomSource_;
    DeviceTable devices_;
    ServiceTable services_;
    Metronome ticks_;
    uint64_t untilCycle_;
    uint64_t mainSerial_ = 0; // AppMain's task, as load() created it
    std::array<uint64_t, os::kLowestPriority + 1> instructionsByPriority_{};
    uint64_t hostCycles_ = 0;
    uint64_t hostCyclesTranslated_ = 0;
    KernelServices kernelServices_;
    MemoryServices memoryServices_;
    TextServices textServices_;
    DisplayServices displayServices_;
    AudioServices audioServices_;
    FileServices fileServices_;
    DebugServices debugServices_;
    FaultEntry faultEntry_;
    DeviceServices deviceServices_;
    DebugHook* hook_ = nullptr;
    std::optional<uint32_t> serving_; // the firmware service being served
};

} // namespace vandro::sim
