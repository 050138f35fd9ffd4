/*
 * Settles the alpha of a decoded picture's pixels in place, then moves the picture into the
 * caller's raster. The rule picks the helper: one fills alpha and applies a colour key, one
 * derives it by comparing two renderings, one fills undrawn pixels from the raster's old content.
 */
#include "engine/formats/RasterConversion.h"

#include "engine/core/ImageError.h"

#include <utility>

namespace licytex {
namespace {

void ConvertBitmap(TDecodedPicture& decoded)
{
    TBitmap32& image = decoded.Image;
    TColor32* pixel = image.Bits();
    TColor32* const end = pixel + image.PixelCount();
    if (!decoded.HasAlphaByte)
        for (TColor32* p = pixel; p != end; ++p)
            *p |= kAlphaMask;
    // Runs after the alpha fill, which would otherwise make the keyed pixels opaque again.
    if (decoded.TransparentColor) {
        const TColor32 key = *decoded.TransparentColor & kColorMask;
        for (TColor32* p = pixel; p != end; ++p)
            if ((*p & kColorMask) == key)
                *p &= kColorMask;
    }
}

void ConvertTwoPasses(TDecodedPicture& decoded)
{
    TBitmap32& onWhite = decoded.Image;
    // The loop below uses one index for both pictures, so their sizes must match.
    if (!decoded.OnRed || decoded.OnRed->Width() != onWhite.Width() || decoded.OnRed->Height() != onWhite.Height())
        throw EImageError("Cannot load image. Invalid or unexpected two-pass picture.");
    const TColor32* red = decoded.OnRed->Bits();
    TColor32* white = onWhite.Bits();
    for (std::size_t i = 0; i < onWhite.PixelCount(); ++i) {
        // A pixel equal on both backgrounds hides them and gets alpha 255; any difference, even
        // from partial cover, gives 0.
        const bool opaque = (white[i] & kColorMask) == (red[i] & kColorMask);
        white[i] = (white[i] & kColorMask) | (opaque ? kAlphaMask : 0u);
    }
}

void ConvertDrawn(TDecodedPicture& decoded, const TBitmap32& previous)
{
    TBitmap32& image = decoded.Image;
    const bool keepsPrevious = previous.Width() == image.Width() && previous.Height() == image.Height();
    TColor32* pixel = image.Bits();
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        if (AlphaOf(pixel[i]) == 0)
            pixel[i] = keepsPrevious ? previous.Bits()[i] : 0u;
        pixel[i] |= kAlphaMask;
    }
}

}  // namespace

void ConvertToRaster(TDecodedPicture&& decoded, TRasterRule rule, TBitmap32& raster)
{
    switch (rule) {
    case TRasterRule::Bitmap:
        ConvertBitmap(decoded);
        break;
    case TRasterRule::TwoPasses:
        ConvertTwoPasses(decoded);
        break;
    case TRasterRule::Drawn:
        if (!decoded.Opaque)
            ConvertDrawn(decoded, raster);
        break;
    }
    // Comes last because ConvertDrawn still reads the old raster.
    raster = std::move(decoded.Image);
}

}  // namespace licytex
