#pragma once

#include "engine/core/Color32.h"

#include <cstdint>

namespace licytex {

// One channel stored under a bit mask of a packed pixel, widened to 0..255 with rounding.
class TChannelMask {
public:
    TChannelMask() = default;
    explicit TChannelMask(std::uint32_t mask);

    bool Empty() const { return mask_ == 0; }
    std::uint8_t Extract(std::uint32_t pixel) const;

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint64_t maximum_ = 1;
};

// Where the channels of a packed pixel sit; a layout without alpha bits gives opaque pixels.
struct TPixelLayout {
    TChannelMask Red;
    TChannelMask Green;
    TChannelMask Blue;
    TChannelMask Alpha;

    TColor32 Decode(std::uint32_t pixel) const;
};

// The 16-bit pixel with five bits per channel, red highest; the top bit is ignored.
TPixelLayout Rgb555Layout();

}  // namespace licytex
