/*
 * Maps device names to devices and hands out handles for open ones. open finds the name and takes
 * the first free slot of a fixed table, and the handle is that slot's address in the device-block
 * area. find and close turn a handle back into a slot by subtracting the base and dividing by the
 * block size.
 */
#include "vandro/sim/device_table.h"

#include "vandro/sim/guest_layout.h"

#include <algorithm>

namespace vandro::sim {

void DeviceTable::add(std::string name, Device& device) {
    devices_.emplace_back(std::move(name), &device);
}

uint32_t DeviceTable::open(std::string_view name) {
    const auto named = std::find_if(devices_.begin(), devices_.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (named == devices_.end())
        return 0;
    for (unsigned i = 0; i < kMaxOpen; ++i)
        if (open_[i] == nullptr) {
            open_[i] = named->second;
            // For example, slot 2 gives kDeviceBlocks + 2 * kDeviceBlockSize.
            return layout::kDeviceBlocks + i * layout::kDeviceBlockSize;
        }
    // 0 both for an unknown name and when every slot is taken.
    return 0;
}

Device* DeviceTable::find(uint32_t handle) const {
    // Handles below the base, or pointing between block starts, are rejected before any division.
    if (handle < layout::kDeviceBlocks || (handle - layout::kDeviceBlocks) % layout::kDeviceBlockSize)
        return nullptr;
    const uint32_t slot = (handle - layout::kDeviceBlocks) / layout::kDeviceBlockSize;
    return slot < kMaxOpen ? open_[slot] : nullptr;
}

bool DeviceTable::close(uint32_t handle) {
    if (find(handle) == nullptr)
        return false;
    open_[(handle - layout::kDeviceBlocks) / layout::kDeviceBlockSize] = nullptr;
    return true;
}

unsigned DeviceTable::openCount() const {
    return static_cast<unsigned>(std::count_if(open_.begin(), open_.end(),
                                               [](const Device* d) { return d != nullptr; }));
}

} // namespace vandro::sim
