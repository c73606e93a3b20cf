#pragma once

#include "vandro/debug/backtrace.h"

#include <iosfwd>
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
// the calling function. `only` picks services by name; empty takes all.
class ServiceTrace {
  public:
    ServiceTrace(std::ostream& out, const sim::ServiceTable& table, const sim::GuestMemory& memory,
                 const sim::VirtualClock& clock, const Unwinder& unwinder, std::set<std::string> only)
        : out_(out), table_(table), memory_(memory), clock_(clock), unwinder_(unwinder),
          only_(std::move(only)) {}

    void serviceCalled(const sim::ServiceCallRecord& call);
    std::string line(const sim::ServiceCallRecord& call) const;

  private:
    std::string argument(char type, uint32_t value) const;

    std::ostream& out_;
    const sim::ServiceTable& table_;
    const sim::GuestMemory& memory_;
    const sim::VirtualClock& clock_;
    const Unwinder& unwinder_;
    std::set<std::string> only_;
};

} // namespace vandro::debug
