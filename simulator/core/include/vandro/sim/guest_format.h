#pragma once

#include <cstdint>
#include <string>

namespace vandro::sim {

class GuestMemory;
class VariadicArgs;

// printf-style formatting of a format text in guest memory, with the
// arguments taken from a guest call. %n is read but never written through.
std::string formatGuest(const GuestMemory& memory, uint32_t format, VariadicArgs& args);

} // namespace vandro::sim
