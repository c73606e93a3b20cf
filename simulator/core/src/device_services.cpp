#include "vandro/sim/device_table.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"

#include <optional>
#include <string>

namespace vandro::sim {

namespace {

constexpr uint32_t kNoDevice = static_cast<uint32_t>(-1);
constexpr size_t kDeviceNameLimit = 64;

// A device name from the module; nothing when it runs past any name's length.
std::optional<std::string> readDeviceName(const GuestMemory& memory, uint32_t address) {
    std::string name;
    for (size_t i = 0; i < kDeviceNameLimit; ++i) {
        const char c = static_cast<char>(memory.read8(address + static_cast<uint32_t>(i)));
        if (c == '\0')
            return name;
        name.push_back(c);
    }
    return std::nullopt;
}

} // namespace

// DVCOpenDevice(name): a handle, 0 for a name no device has.
// DVCReadDevice(handle, buffer, size): the bytes written to buffer, -1 for a
// bad handle or a read the device refuses. DVCCloseDevice(handle): 0, -1
// for a handle that is not open.
void DeviceServices::install(ServiceTable& t) {
    t.provide("DVCOpenDevice", [this](ServiceCall& c) {
        const auto name = readDeviceName(c.memory(), c.arg(0));
        c.result(name ? devices_.open(*name) : 0);
    });
    t.provide("DVCReadDevice", [this](ServiceCall& c) {
        Device* device = devices_.find(c.arg(0));
        const auto bytes = device ? device->read(c.arg(2)) : std::nullopt;
        if (!bytes)
            return c.result(kNoDevice);
        if (!bytes->empty())
            c.memory().write(c.arg(1), bytes->data(), bytes->size());
        c.result(static_cast<uint32_t>(bytes->size()));
    });
    t.provide("DVCCloseDevice",
              [this](ServiceCall& c) { c.result(devices_.close(c.arg(0)) ? 0 : kNoDevice); });
}

} // namespace vandro::sim
