#pragma once

#include "vandro/debug/backtrace.h"

#include <iosfwd>
#include <map>
#include <set>
#include <string>

namespace vandro::sim {
class GuestMemory;
class ServiceTable;
class VirtualClock;
struct ServiceCallRecord;
} // namespace vandro::sim

namespace vandro::debug {

// One line per firmware call: virtual time, task, service, its arguments
// decoded by type (texts for paths and formats, handles, sizes), result and
// the module's function that made it: the first frame outside the runtime,
// with the runtime's function that made the call ("from loadLevel via fopen").
// `only` picks services by name; empty takes all. The runtime's own heap and
// critical-section calls (the firmware's malloc and free, which only the
// runtime's heap calls, and OSCPUSaveSR and OSCPURestoreSR made by the
// runtime) are most of a trace and say little: they are left out unless
// `withRuntime`.
class ServiceTrace {
  public:
    ServiceTrace(std::ostream& out, const sim::ServiceTable& table, const sim::GuestMemory& memory,
                 const sim::VirtualClock& clock, const Unwinder& unwinder, std::set<std::string> only,
                 bool withRuntime = false);

    void serviceCalled(const sim::ServiceCallRecord& call);
    std::string line(const sim::ServiceCallRecord& call) const;

  private:
    std::string argument(char type, uint32_t value) const;
    // The runtime's code: its source lies in the runtime's folder, or, with
    // no lines to tell, it is one of the allocator's functions.
    bool inRuntime(const Frame& frame) const;
    bool isRuntimeHeapCall(const sim::ServiceCallRecord& call) const;
    std::string caller(const sim::ServiceCallRecord& call) const;

    std::ostream& out_;
    const sim::ServiceTable& table_;
    const sim::GuestMemory& memory_;
    const sim::VirtualClock& clock_;
    const Unwinder& unwinder_;
    std::set<std::string> only_;
    bool withRuntime_;
    std::set<uint32_t> heapServices_; // the numbers of malloc and free
    std::set<uint32_t> lockServices_; // of OSCPUSaveSR and OSCPURestoreSR
    mutable std::map<uint32_t, bool> runtimeFunctions_; // by function start
    mutable std::map<uint32_t, bool> runtimeCallSites_; // by return address
};

} // namespace vandro::debug
