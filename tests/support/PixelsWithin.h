#pragma once

#include "engine/core/Bitmap32.h"
#include "support/CodecTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace licytex::test {

// Equal sizes and every channel within tolerance of the expected one, for independent decoders that round
// differently; otherwise the failure names the first pixel that differs more.
inline testing::AssertionResult PixelsWithin(const TBitmap32& actual, const TBitmap32& expected, int tolerance)
{
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height() << ", expected "
                                           << expected.Width() << "x" << expected.Height();
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = int(actual.Pixel(x, y) >> shift & 0xFF);
                const int e = int(expected.Pixel(x, y) >> shift & 0xFF);
                if (std::abs(a - e) > tolerance)
                    return testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << HexPixel(actual.Pixel(x, y)) << ", expected "
                           << HexPixel(expected.Pixel(x, y)) << " within " << tolerance;
            }
    return testing::AssertionSuccess();
}

}  // namespace licytex::test
