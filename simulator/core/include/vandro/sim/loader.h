#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vandro::sim {

class GuestMemory;
class ServiceTable;

// A module the firmware refuses to start, with a one-line reason.
class LoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LoadedModule {
    uint32_t appMain = 0;
    uint32_t start = 0; // the image's extent in guest RAM
    uint32_t end = 0;
    uint32_t imports = 0;
};

// Checks a module image, places its segments in guest RAM (zero-filling what
// the file does not hold) and turns every import slot into a call of its
// service: `svc #service ; bx lr`, so the service returns straight to the
// slot's caller.
LoadedModule loadModule(const std::vector<uint8_t>& file, GuestMemory& memory,
                        const ServiceTable& services);

} // namespace vandro::sim
