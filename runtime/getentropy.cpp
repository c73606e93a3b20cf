// Entropy from the firmware's "random" device (simulator/README.md, Devices):
// getentropy, and Linux's getrandom. The C library's arc4random and the C++
// library's std::random_device draw on getentropy. A firmware without the
// device has no entropy to give: both fail with ENOSYS.
#include "runtime/firmware.h"
#include "time_base.h"

#include <errno.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr size_t kMostAtOnce = 256; // the device's largest read, and getentropy's

int fail(int error) {
    errno = error;
    return -1;
}

} // namespace

extern "C" {

int getentropy(void* buffer, size_t length) {
    if (length > kMostAtOnce)
        return fail(EINVAL);
    if (length == 0)
        return 0;
    const int32_t got = _device_read("random", buffer, static_cast<uint32_t>(length));
    if (got < 0)
        return fail(ENOSYS);
    return static_cast<size_t>(got) == length ? 0 : fail(EIO);
}

ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
    if (flags & ~static_cast<unsigned>(GRND_NONBLOCK | GRND_RANDOM | GRND_INSECURE))
        return fail(EINVAL);
    void* device = DVCOpenDevice("random");
    if (device == nullptr)
        return fail(ENOSYS);
    unsigned char* at = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const size_t part = length - done < kMostAtOnce ? length - done : kMostAtOnce;
        const int32_t got = DVCReadDevice(device, at + done, static_cast<uint32_t>(part));
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    DVCCloseDevice(device);
    if (done == 0 && length != 0)
        return fail(EIO);
    return static_cast<ssize_t>(done);
}

} // extern "C"
