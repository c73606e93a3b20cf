#pragma once

#include "vandro/sim/host_io.h"

#include <cstdint>
#include <iosfwd>

namespace vandro::sim {

class Cpu;
class Drive;
class FileTable;
class FirmwareHeap;
class GuestMemory;
class Kernel;
class Panel;
class RunControl;
class ServiceTable;
class VirtualClock;
class WaveOut;

// The firmware services, one group per device. Each group registers its host
// functions in the service table; anything a group does not register stays
// unprovided and stops the run with its name if the module ever calls it.

class KernelServices {
  public:
    KernelServices(Kernel& kernel, RunControl& control, std::ostream& log)
        : kernel_(kernel), control_(control), log_(log) {}
    void install(ServiceTable& table);

  private:
    Kernel& kernel_;
    RunControl& control_;
    std::ostream& log_;
};

class MemoryServices {
  public:
    MemoryServices(FirmwareHeap& heap, Cpu& cpu, RunControl& control)
        : heap_(heap), cpu_(cpu), control_(control) {}
    void install(ServiceTable& table);

  private:
    FirmwareHeap& heap_;
    Cpu& cpu_;
    RunControl& control_;
};

class TextServices {
  public:
    void install(ServiceTable& table);
};

class DisplayServices {
  public:
    DisplayServices(Panel& panel, HostIo& host, VirtualClock& clock)
        : panel_(panel), host_(host), clock_(clock) {}
    void install(ServiceTable& table);

  private:
    Panel& panel_;
    HostIo& host_;
    VirtualClock& clock_;
    uint32_t lastStatus_ = 0;
};

class AudioServices {
  public:
    explicit AudioServices(WaveOut& device) : device_(device) {}
    void install(ServiceTable& table);

  private:
    WaveOut& device_;
};

class FileServices {
  public:
    FileServices(Drive& drive, FileTable& files) : drive_(drive), files_(files) {}
    void install(ServiceTable& table);

  private:
    Drive& drive_;
    FileTable& files_;
};

class DebugServices {
  public:
    DebugServices(std::ostream& out, RunControl& control) : out_(out), control_(control) {}
    void install(ServiceTable& table);

  private:
    std::ostream& out_;
    RunControl& control_;
};

} // namespace vandro::sim
