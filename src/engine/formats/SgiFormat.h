#pragma once

// What the SGI reader and writer both know of the file layout.

#include <cstddef>
#include <cstdint>

namespace licytex::sgi {

constexpr std::uint16_t kMagic = 474;
constexpr std::uint8_t kRunLengthStorage = 1;
constexpr std::size_t kColormapOffset = 104;
constexpr std::uint32_t kNormalPixels = 0;  // the colormap field: pixels are the colours themselves
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kMaxChannels = 4;

// A packet's count byte with this bit set is followed by that many literal samples, else by one to repeat.
constexpr std::uint8_t kLiteralFlag = 0x80;

}  // namespace licytex::sgi
