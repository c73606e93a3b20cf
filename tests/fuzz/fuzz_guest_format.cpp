// A module's printf: any format text, in guest RAM or running off its end,
// with any arguments. The formatter gives a bounded text, or the access
// error the firmware call reports for a text or a %s that leaves guest RAM.
#include "vandro/sim/guest_format.h"
#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

namespace layout = vandro::sim::layout;

// Input: format text up to the first NUL, then the argument words. The
// second byte puts the text either in the middle of RAM or against its end.
class FuzzArgs : public vandro::sim::FormatArgs {
  public:
    FuzzArgs(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t word() override {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= uint32_t{next()} << (8 * i);
        return w;
    }
    uint64_t doubleWord() override {
        const uint64_t low = word();
        return low | uint64_t{word()} << 32;
    }

  private:
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vandro::sim::GuestMemory memory;
    if (size < 1)
        return 0;
    const bool atTheEnd = data[0] & 1;
    ++data, --size;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = nul ? size_t(nul - data) : size;
    if (textSize > 0x10000)
        return 0;
    const uint32_t ramEnd = layout::kRamBase + layout::kRamSize;
    // At the end, the text has no terminator before RAM ends.
    const uint32_t at = atTheEnd ? ramEnd - uint32_t(textSize) : layout::kHeapBase;
    memory.write(at, data, textSize);
    if (!atTheEnd)
        memory.write8(at + uint32_t(textSize), 0);
    const size_t argsAt = nul ? textSize + 1 : size;
    FuzzArgs args(data + argsAt, size - argsAt);
    try {
        const std::string text = vandro::sim::formatGuest(memory, at, args);
        // Each conversion gives at most a 4096-wide field of a long double.
        if (text.size() > 65536 + 8192)
            std::abort();
    } catch (const vandro::sim::GuestAccessError&) {
        // The text ran off RAM, or a %s argument points outside it: the
        // firmware call reports the access, as it should.
    }
    return 0;
}
