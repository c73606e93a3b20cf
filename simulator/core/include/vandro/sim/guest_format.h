#pragma once

#include <cstdint>
#include <string>

namespace vandro::sim {

class GuestMemory;
class VariadicArgs;

// The arguments a format text takes, in order.
class FormatArgs {
  public:
    virtual ~FormatArgs() = default;
    virtual uint32_t word() = 0;
    virtual uint64_t doubleWord() = 0;
};

// printf-style formatting of a format text in guest memory. %n is read but
// never written through; widths and precisions above 4096 count as 4096.
std::string formatGuest(const GuestMemory& memory, uint32_t format, FormatArgs& args);
// The same with the arguments taken from a guest call.
std::string formatGuest(const GuestMemory& memory, uint32_t format, VariadicArgs& args);

} // namespace vandro::sim
