#pragma once

#include <cstdint>

namespace licytex {

// 0xAARRGGBB; in memory blue, green, red, alpha.
using TColor32 = std::uint32_t;
// 0x00BBGGRR, as settings and colour pickers hold it.
using TColor = std::uint32_t;

constexpr TColor32 kAlphaMask = 0xFF000000u;
constexpr TColor32 kColorMask = 0x00FFFFFFu;

constexpr std::uint8_t AlphaOf(TColor32 c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t RedOf(TColor32 c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t GreenOf(TColor32 c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TColor32 c) { return static_cast<std::uint8_t>(c); }

// ITU-R BT.601 luma, for the formats that store grey only.
constexpr std::uint8_t LumaOf(TColor32 c)
{
    return static_cast<std::uint8_t>((299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c) + 500) / 1000);
}

// A colour sample stored multiplied by its alpha, divided back; with alpha 0 or 255 it stays as it is.
constexpr std::uint8_t Unpremultiplied(std::uint8_t color, std::uint8_t alpha)
{
    if (alpha == 0 || alpha == 255)
        return color;
    const unsigned straight = (color * 255u + alpha / 2u) / alpha;
    return static_cast<std::uint8_t>(straight > 255 ? 255 : straight);
}

constexpr TColor32 Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return (TColor32{a} << 24) | (TColor32{r} << 16) | (TColor32{g} << 8) | TColor32{b};
}

}  // namespace licytex
