#pragma once

#include "engine/core/Bitmap32.h"
#include "engine/io/FileIO.h"

#include <string>

namespace licytex::test {

inline std::string DataFile(const std::string& relative) { return std::string(LICYTEX_TEST_DATA) + "/" + relative; }

// A picture whose every pixel differs from its neighbours, so that resampling and encoders
// cannot pass by accident.
inline TBitmap32 PatternBitmap(int width, int height, std::uint32_t seed = 1)
{
    TBitmap32 bitmap(width, height);
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        bitmap.Bits()[i] = state;
    }
    return bitmap;
}

}  // namespace licytex::test
