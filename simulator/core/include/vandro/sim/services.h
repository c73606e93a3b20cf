#pragma once

#include "vandro/sim/host_io.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace vandro::sim {

class Cpu;
class DeviceTable;
class Drive;
class FileTable;
class FirmwareHeap;
class FolderSearches;
class GuestMemory;
class HeapGuard;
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
    uint32_t queryTask(ServiceCall& call);

    Kernel& kernel_;
    RunControl& control_;
    std::ostream& log_;
};

class MemoryServices {
  public:
    MemoryServices(FirmwareHeap& heap, HeapGuard& guard, Cpu& cpu, RunControl& control)
        : heap_(heap), guard_(guard), cpu_(cpu), control_(control) {}
    void install(ServiceTable& table);
    // A write the firmware made for the module in the service `service`: a
    // write into a heap block's guard stops the run there.
    void firmwareWrote(const std::string& service, uint32_t address, uint64_t size);

  private:
    void release(uint32_t block, uint32_t caller);

    FirmwareHeap& heap_;
    HeapGuard& guard_;
    Cpu& cpu_;
    RunControl& control_;
};

class TextServices {
  public:
    void install(ServiceTable& table);
};

// The system's request to leave as a firmware reports it: an event, not a
// level. A module that drains its events until none is left would not get
// out of that loop for as long as a held request answered every check.
class QuitRequest {
  public:
    void sample(bool asked) {
        pending_ = pending_ || (asked && !asked_);
        asked_ = asked;
    }
    // True once per press: the press stays pending until a check takes it.
    bool take() { return std::exchange(pending_, false); }

  private:
    bool asked_ = false;
    bool pending_ = false;
};

// The touch panel as a firmware reports it: where the finger is while it is
// on the panel. A tap that began and ended between two reads, if a kernel
// tick saw it, is still reported once as a touch at the place it was seen, so
// a module that reads once a frame loses no tap.
class TouchLatch {
  public:
    void sample(const Touch& touch) {
        if (touch.pressed && !wasPressed_)
            unreadPress_ = true;
        if (touch.pressed)
            last_ = touch;
        wasPressed_ = touch.pressed;
    }
    // What a read reports now; the last place touched while nothing is.
    Touch read(const Touch& now) {
        sample(now);
        Touch out = last_;
        out.pressed = now.pressed || unreadPress_;
        unreadPress_ = false;
        return out;
    }

  private:
    Touch last_;
    bool wasPressed_ = false;
    bool unreadPress_ = false;
};

class DisplayServices {
  public:
    DisplayServices(Panel& panel, HostIo& host, VirtualClock& clock)
        : panel_(panel), host_(host), clock_(clock) {}
    void install(ServiceTable& table);
    // At every kernel tick, as a firmware's tick interrupt scans its inputs:
    // a request made and let go between two checks is not lost.
    void tick();

  private:
    Panel& panel_;
    HostIo& host_;
    VirtualClock& clock_;
    uint32_t lastStatus_ = 0;
    QuitRequest quit_;
    TouchLatch touch_;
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
    FileServices(Drive& drive, FileTable& files, FolderSearches& searches)
        : drive_(drive), files_(files), searches_(searches) {}
    void install(ServiceTable& table);

  private:
    void installSearches(ServiceTable& table);

    Drive& drive_;
    FileTable& files_;
    FolderSearches& searches_;
};

class DebugServices {
  public:
    DebugServices(std::ostream& out, RunControl& control) : out_(out), control_(control) {}
    void install(ServiceTable& table);

  private:
    std::ostream& out_;
    RunControl& control_;
};

// The device services, for devices of ours (the wall clock, the random
// source): open by name, read, close.
class DeviceServices {
  public:
    explicit DeviceServices(DeviceTable& devices) : devices_(devices) {}
    void install(ServiceTable& table);

  private:
    DeviceTable& devices_;
};

} // namespace vandro::sim
