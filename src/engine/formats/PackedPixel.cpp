/*
 * Turns a packed pixel into a TColor32 by masking, shifting and rescaling each channel.
 */
#include "engine/formats/PackedPixel.h"

#include <bit>

namespace licytex {

TChannelMask::TChannelMask(std::uint32_t mask) : mask_(mask)
{
    // An empty mask keeps maximum_ at 1, so Extract gives 0 instead of dividing by zero.
    if (mask == 0)
        return;
    shift_ = std::countr_zero(mask);
    maximum_ = mask >> shift_;
}

std::uint8_t TChannelMask::Extract(std::uint32_t pixel) const
{
    const std::uint64_t value = (pixel & mask_) >> shift_;
    // Rounds to nearest: 16 under a five-bit mask gives (4080 + 15) / 31 = 132.
    return std::uint8_t((value * 255 + maximum_ / 2) / maximum_);
}

TColor32 TPixelLayout::Decode(std::uint32_t pixel) const
{
    const std::uint8_t alpha = Alpha.Empty() ? 255 : Alpha.Extract(pixel);
    return Color32(Red.Extract(pixel), Green.Extract(pixel), Blue.Extract(pixel), alpha);
}

TPixelLayout Rgb555Layout() { return {TChannelMask(0x7C00), TChannelMask(0x03E0), TChannelMask(0x001F), {}}; }

}  // namespace licytex
