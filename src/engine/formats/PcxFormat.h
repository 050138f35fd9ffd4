#pragma once

// What the PCX reader and writer both know of the file layout.

#include <cstddef>
#include <cstdint>

namespace licytex::pcx {

constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kRunLengthEncoding = 1;
constexpr std::size_t kHeaderSize = 128;

// A byte with both top bits set is a run count in its low six bits.
constexpr std::uint8_t kRunFlags = 0xC0;

}  // namespace licytex::pcx
