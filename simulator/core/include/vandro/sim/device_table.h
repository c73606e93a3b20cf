#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vandro::sim {

// A device of ours that the module reads through the firmware's device
// services (DVCOpenDevice, DVCReadDevice, DVCCloseDevice): what the
// firmware's other services do not give, such as the date or entropy.
class Device {
  public:
    virtual ~Device() = default;
    // The bytes one read of at most `size` bytes gives; nothing when the
    // device refuses a read of that size.
    virtual std::optional<std::vector<uint8_t>> read(uint32_t size) = 0;
};

// The devices by name, and the handles of those the module holds open.
// Handles are guest addresses of blocks the firmware owns, checked on every
// use as file handles are; a device may be open more than once.
class DeviceTable {
  public:
    static constexpr unsigned kMaxOpen = 16;

    // `device` outlives the table.
    void add(std::string name, Device& device);
    // A handle, or 0 for a name no device has or when kMaxOpen are open.
    // Names compare exactly.
    uint32_t open(std::string_view name);
    Device* find(uint32_t handle) const;
    bool close(uint32_t handle);
    unsigned openCount() const;

  private:
    std::vector<std::pair<std::string, Device*>> devices_;
    std::array<Device*, kMaxOpen> open_{};
};

} // namespace vandro::sim
