// Bounds-checked little-endian reads from a byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modimage {

class ByteView {
  public:
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteView(const std::vector<uint8_t>& bytes) : ByteView(bytes.data(), bytes.size()) {}

    size_t size() const { return size_; }
    bool contains(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    std::optional<uint8_t> u8(uint64_t offset) const;
    std::optional<uint16_t> u16(uint64_t offset) const;
    std::optional<uint32_t> u32(uint64_t offset) const;
    // The zero-terminated text at offset; nullopt when no terminator lies within the view.
    std::optional<std::string> text(uint64_t offset) const;
    std::vector<uint8_t> slice(uint64_t offset, uint64_t length) const;

  private:
    const uint8_t* data_;
    size_t size_;
};

void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

} // namespace modimage
