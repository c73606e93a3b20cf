// The firmware's devices of ours (the simulator's "clock" and "random", see
// simulator/README.md): each read opens the device, reads and closes it, so
// that the module holds no handle between two.
#include "runtime/firmware.h"
#include "time_base.h"

extern "C" int32_t _device_read(const char* name, void* buffer, uint32_t size) {
    void* device = DVCOpenDevice(name);
    if (device == nullptr)
        return -1;
    const int32_t got = DVCReadDevice(device, buffer, size);
    DVCCloseDevice(device);
    return got;
}
