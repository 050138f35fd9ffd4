/*
 * Checks how ConvertToRaster turns a decoded picture into the final raster under each raster rule.
 * The pictures are single rows of literal pixels with the alpha in the top byte, so each expected
 * value can be read off directly.
 */
#include "engine/formats/RasterConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace licytex {
namespace {

TBitmap32 Row(std::vector<TColor32> pixels)
{
    TBitmap32 bitmap(int(pixels.size()), 1);
    std::copy(pixels.begin(), pixels.end(), bitmap.Bits());
    return bitmap;
}

std::vector<TColor32> PixelsOf(const TBitmap32& bitmap) { return {bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount()}; }

TEST(RasterConversion, BitmapsBelow32BitsBecomeOpaqueAnd32BitsKeepTheirFourthByte)
{
    TBitmap32 raster;
    // HasAlphaByte is not set, so whatever the fourth byte holds, here 0x00 and 0x7F, is replaced
    // by 0xFF.
    ConvertToRaster({.Image = Row({0x00112233, 0x7F445566})}, TRasterRule::Bitmap, raster);
    EXPECT_EQ(PixelsOf(raster), (std::vector<TColor32>{0xFF112233, 0xFF445566}));

    ConvertToRaster({.Image = Row({0x00112233, 0x7F445566}), .HasAlphaByte = true}, TRasterRule::Bitmap, raster);
    EXPECT_EQ(PixelsOf(raster), (std::vector<TColor32>{0x00112233, 0x7F445566}));
}

TEST(RasterConversion, MarkedTransparentBitmapsClearTheAlphaOfExactlyTheirColour)
{
    TBitmap32 raster;
    // The marked colour has 0xFF on top and the matching pixel 0x00, so the match ignores that
    // byte. The second pixel is one blue step away, and the third would match if red and blue were
    // swapped.
    ConvertToRaster({.Image = Row({0x00FF0000, 0x00FF0001, 0x000000FF}), .TransparentColor = 0xFFFF0000},
                    TRasterRule::Bitmap, raster);
    EXPECT_EQ(PixelsOf(raster), (std::vector<TColor32>{0x00FF0000, 0xFFFF0001, 0xFF0000FF}));
}

TEST(RasterConversion, TwoPassPicturesAreOpaqueWhereWhiteAndRedPassesAgree)
{
    TBitmap32 raster;
    // The second pixel is white on white and red on red, so the background shows through and it
    // becomes transparent. The third is white in both passes and therefore really white.
    ConvertToRaster(
        {.Image = Row({0x00102030, 0x00FFFFFF, 0x00FFFFFF}), .OnRed = Row({0x00102030, 0x00FF0000, 0x00FFFFFF})},
        TRasterRule::TwoPasses, raster);
    EXPECT_EQ(PixelsOf(raster), (std::vector<TColor32>{0xFF102030, 0x00FFFFFF, 0xFFFFFFFF}));
}

TEST(RasterConversion, DrawnPicturesKeepPreviousPixelsOnlyWhenTheSizeStays)
{
    // The target is also an input here: where the drawn pixel is zero, the old colour 0x222222
    // stays and becomes opaque.
    TBitmap32 sameSize = Row({0x11111111, 0x22222222});
    ConvertToRaster({.Image = Row({0xFFABCDEF, 0x00000000})}, TRasterRule::Drawn, sameSize);
    EXPECT_EQ(PixelsOf(sameSize), (std::vector<TColor32>{0xFFABCDEF, 0xFF222222}));

    // One pixel cannot serve as the background for two, so the undrawn pixel comes out as opaque
    // black.
    TBitmap32 otherSize = Row({0x11111111});
    ConvertToRaster({.Image = Row({0xFFABCDEF, 0x00000000})}, TRasterRule::Drawn, otherSize);
    EXPECT_EQ(PixelsOf(otherSize), (std::vector<TColor32>{0xFFABCDEF, 0xFF000000}));
}

}  // namespace
}  // namespace licytex
