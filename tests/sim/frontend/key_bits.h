// Bits of the key-status word, written out here rather than taken from the
// code under test, for the input tests.
#pragma once

#include <cstdint>

constexpr uint32_t kStart = 1u << 7;
constexpr uint32_t kB = 1u << 12;
constexpr uint32_t kUp = 1u << 20;
constexpr uint32_t kLeft = 1u << 28;
constexpr uint32_t kA = 1u << 31;
