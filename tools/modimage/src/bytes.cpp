/*
 * Implements ByteView's reads: each checks its range with contains before touching memory, returns
 * nullopt (or an empty slice) on any overrun, and assembles values low byte first. putU32 writes
 * the same order back and checks nothing, so its caller must have four bytes at offset.
 */
#include "bytes.h"

#include <cstring>

namespace modimage {

std::optional<uint8_t> ByteView::u8(uint64_t offset) const {
    // contains compares length with size minus offset, so a huge offset cannot wrap the sum.
    if (!contains(offset, 1))
        return std::nullopt;
    return data_[offset];
}

std::optional<uint16_t> ByteView::u16(uint64_t offset) const {
    if (!contains(offset, 2))
        return std::nullopt;
    // Bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
}

std::optional<uint32_t> ByteView::u32(uint64_t offset) const {
    if (!contains(offset, 4))
        return std::nullopt;
    const uint8_t* p = data_ + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::optional<std::string> ByteView::text(uint64_t offset) const {
    if (offset >= size_)
        return std::nullopt;
    // The search is limited to the rest of the view; a terminator at offset gives an empty string.
    const void* end = std::memchr(data_ + offset, 0, size_ - offset);
    if (end == nullptr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data_ + offset),
                       static_cast<const uint8_t*>(end) - (data_ + offset));
}

std::vector<uint8_t> ByteView::slice(uint64_t offset, uint64_t length) const {
    if (!contains(offset, length))
        return {};
    return std::vector<uint8_t>(data_ + offset, data_ + offset + length);
}

void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace modimage
