#pragma once

#include <cstdint>

namespace licytex {

// A sample of 0 to max brought to 8 bits, rounded to the nearest level.
constexpr std::uint8_t NarrowSample(std::uint32_t sample, std::uint32_t max)
{
    return static_cast<std::uint8_t>((sample * 255u + max / 2) / max);
}

// A 16-bit sample brought to 8 bits.
constexpr std::uint8_t NarrowSample(std::uint16_t sample) { return NarrowSample(sample, 0xFFFFu); }

}  // namespace licytex
