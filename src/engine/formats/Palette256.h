#pragma once

// The 256-colour palettes of the indexed formats that keep their colours in a table of their own.

#include "engine/core/Color32.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace licytex {

constexpr std::size_t kPalette256Colors = 256;
using TPalette256 = std::array<TColor32, kPalette256Colors>;

// Index i shows grey level i: what a picture that comes without its colours is shown with.
inline TPalette256 GreyRamp()
{
    TPalette256 palette;
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = Color32(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
    return palette;
}

// A level of 0..maximum brought to 0..255, rounded, so that the maximum becomes full brightness.
constexpr std::uint8_t ScaledLevel(unsigned level, unsigned maximum)
{
    return std::uint8_t((level * 255u + maximum / 2) / maximum);
}

}  // namespace licytex
