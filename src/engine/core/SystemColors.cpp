#include "engine/core/SystemColors.h"

#include <array>

namespace licytex {
namespace {

constexpr TColor kSystemColorFlag = 0x80000000u;

// The classic desktop scheme, as TColor (0x00BBGGRR), by system colour index 0..30.
constexpr std::array<TColor, 31> kClassicSystemColors = {
    0xC8D0D4,  //  0 scroll bar
    0xA56E3A,  //  1 desktop background
    0x6A240A,  //  2 active caption
    0x808080,  //  3 inactive caption
    0xC8D0D4,  //  4 menu
    0xFFFFFF,  //  5 window
    0x000000,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0xFFFFFF,  //  9 caption text
    0xC8D0D4,  // 10 active border
    0xC8D0D4,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x6A240A,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xC8D0D4,  // 15 button face
    0x808080,  // 16 button shadow
    0x808080,  // 17 grey text
    0x000000,  // 18 button text
    0xC8D0D4,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x404040,  // 21 3D dark shadow
    0xC8D0D4,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xE1FFFF,  // 24 tooltip background
    0x000000,  // 25 (no colour of its own)
    0x800000,  // 26 hot-tracked item
    0xF0CAA6,  // 27 active caption gradient
    0xC0C0C0,  // 28 inactive caption gradient
    0xC56A31,  // 29 menu highlight
    0xC8D0D4,  // 30 menu bar
};

}  // namespace

TColor32 ToColor32(TColor color)
{
    if (color & kSystemColorFlag) {
        const unsigned index = color & 0xFF;
        color = index < kClassicSystemColors.size() ? kClassicSystemColors[index] : 0;
    }
    return kAlphaMask | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

}  // namespace licytex
