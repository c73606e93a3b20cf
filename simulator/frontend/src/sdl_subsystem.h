#pragma once

#include <cstdint>
#include <string>

namespace vandro::frontend {

// Holds one of SDL's subsystems open for as long as it lives; the last
// subsystem to go shuts SDL down.
class SdlSubsystem {
  public:
    // Throws Error: "<what>: <SDL's reason>".
    SdlSubsystem(uint32_t flags, const std::string& what);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

  private:
    uint32_t flags_;
};

// SDL's last error text, prefixed by `what`.
std::string sdlFailure(const std::string& what);

} // namespace vandro::frontend
