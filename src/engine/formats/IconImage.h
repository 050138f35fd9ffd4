#pragma once

// Icon and cursor images (ICO and CUR files, and the frames of animated cursors), drawn the way
// Windows draws an icon.

#include "engine/core/Bitmap32.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace licytex {

// The one image of a file that is shown, ready to be drawn over any background.
struct TIconImage {
    // Colour and coverage of each pixel: alpha 255 covers the background, 0 leaves it, between blends.
    TBitmap32 Colors;
    // Pixels whose AND-mask bit is set over a non-black colour: they draw the background XOR that colour.
    std::vector<bool> Inverting;

    bool LeavesBackgroundAt(std::size_t i) const { return !Inverting[i] && AlphaOf(Colors.Bits()[i]) == 0; }
};

// Reads an ICO or CUR file and keeps its largest image, of equal sizes the one with the deepest colour
// (of full ties the first listed). Malformed files fail with the messages of formatName.
TIconImage ReadIconFile(std::span<const std::uint8_t> file, std::string_view formatName);

// The icon drawn over an opaque background; every pixel of the result is opaque.
TBitmap32 DrawIcon(const TIconImage& icon, TColor32 background);

}  // namespace licytex
