#pragma once

#include "engine/core/Bitmap32.h"

#include <algorithm>
#include <vector>

namespace licytex::test {

// A small picture written out pixel by pixel, rows top down, width pixels to a row.
inline TBitmap32 PixelGrid(int width, const std::vector<TColor32>& pixels)
{
    TBitmap32 picture(width, int(pixels.size()) / width);
    std::copy(pixels.begin(), pixels.end(), picture.Bits());
    return picture;
}

}  // namespace licytex::test
