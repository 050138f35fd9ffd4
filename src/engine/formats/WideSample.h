#pragma once

#include <cstdint>

namespace licytex {

// A 16-bit sample brought to 8 bits, rounded to the nearest level.
constexpr std::uint8_t NarrowSample(std::uint16_t sample)
{
    return static_cast<std::uint8_t>((sample * 255u + 32767u) / 65535u);
}

}  // namespace licytex
