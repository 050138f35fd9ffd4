/*
 * Checks how a raster gets, clears and reuses its memory, running most checks over one table of
 * sizes on both sides of the limit for huge pages. The pointer from Bits() shows where the pixels
 * lie and whether a resize moved them, and the peak of resident memory shows whether untouched
 * pixels cost anything.
 */
#include "engine/core/Bitmap32.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace licytex {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Small rasters come from the ordinary heap, large ones (from 8 MiB) in huge pages: each size is
// checked both ways.
const struct {
    int Width;
    int Height;
    // At four bytes a pixel 2048 by 1024 is exactly 8 MiB, the smallest large size; 1000 by 1000
    // stays below 4 MiB.
    bool Large;
} kSizes[] = {
    {1, 1, false}, {17, 9, false}, {1000, 1000, false}, {2048, 1024, true}, {6028, 3391, true},
};

std::string Name(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

TEST(Bitmap32, ANewSizeStartsTransparentBlackAndTheSameSizeKeepsThePixels)
{
    for (const auto& size : kSizes) {
        SCOPED_TRACE(Name(size.Width, size.Height));
        TBitmap32 raster(3, 3);
        // Filled with a colour first, so pixels left over from the old size would show up as not
        // zero.
        raster.Clear(0xFF123456u);
        raster.SetSize(size.Width, size.Height);
        EXPECT_TRUE(std::all_of(raster.Bits(), raster.Bits() + raster.PixelCount(), [](TColor32 c) { return c == 0; }));
        raster.Clear(0xFF654321u);
        raster.SetSize(size.Width, size.Height);
        EXPECT_EQ(raster.Pixel(size.Width - 1, size.Height - 1), 0xFF654321u);
        const TBitmap32 copy = raster;
        EXPECT_EQ(copy, raster);
    }
}

TEST(Bitmap32, ALargeRasterStartsOnAHugePage)
{
    for (const auto& size : kSizes) {
        SCOPED_TRACE(Name(size.Width, size.Height));
        TBitmap32 raster;
        raster.SetSizeForOverwrite(size.Width, size.Height);
        if (size.Large) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(raster.Bits()) % kHugePage, 0u);
        }
    }
}

TEST(Bitmap32, ASmallerSizeForOverwriteKeepsTheMemory)
{
    for (const auto& size : kSizes) {
        SCOPED_TRACE(Name(size.Width, size.Height));
        TBitmap32 raster;
        raster.SetSizeForOverwrite(size.Width, size.Height);
        const TColor32* memory = raster.Bits();
        raster.SetSizeForOverwrite(1, 1);
        EXPECT_EQ(raster.Bits(), memory);
        raster.SetSizeForOverwrite(size.Width, size.Height);
        // Growing back to the first size must not move the pixels either: the shrink to 1 by 1
        // gave nothing up.
        EXPECT_EQ(raster.Bits(), memory);
    }
}

TEST(Bitmap32, ARasterForOverwriteTakesNoMemoryUntilWritten)
{
    if (test::kUntouchedMemoryCounts)
        GTEST_SKIP() << "AddressSanitizer's shadow of the raster counts as taken";
    // Read before the raster exists, since a peak only rises; the limit below is 64 MiB, a quarter
    // of the raster.
    const long peakBefore = test::PeakResidentKiB();
    TBitmap32 raster;
    raster.SetSizeForOverwrite(8192, 8192);  // 256 MiB
    EXPECT_LT(test::PeakResidentKiB() - peakBefore, 64 * 1024) << "memory taken";
}

}  // namespace
}  // namespace licytex
