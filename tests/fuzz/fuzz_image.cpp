// A module image from anywhere: the reader either refuses it with a message
// or gives an image the verifier and the loader can take, and the loader
// either refuses it with a LoadError or places it in guest RAM.
#include "modimage/image.h"
#include "modimage/services.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/loader.h"
#include "vandro/sim/service_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Guest RAM and the firmware's table are made once: making 64 MiB of RAM for
// every input would leave little time for the inputs.
struct Console {
    vandro::sim::GuestMemory memory;
    vandro::sim::ServiceTable services{modimage::services()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Console console;
    const std::vector<uint8_t> file(data, data + size);
    std::string error;
    const auto image = modimage::read(file, error);
    if (!image) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    for (const modimage::Import& i : image->imports)
        modimage::fileBytesAt(*image, i.slotAddress, modimage::kSlotSize);
    // The loader reads and verifies the image again and refuses what the
    // verifier finds wrong: only an image that passes goes further in it.
    if (!modimage::verify(*image).empty())
        return 0;
    try {
        vandro::sim::loadModule(file, console.memory, console.services);
    } catch (const vandro::sim::LoadError&) {
    }
    return 0;
}
