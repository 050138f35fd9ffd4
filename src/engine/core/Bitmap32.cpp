/*
 * Sizes and fills the pixel memory of a bitmap. Both ways of setting a size end in Resize, which
 * checks the size, takes the memory and only then records width and height, so a refused request
 * leaves the bitmap as it was.
 */
#include "engine/core/Bitmap32.h"

#include "engine/core/ImageError.h"
#include "engine/core/RasterGate.h"

#include <algorithm>
#include <new>

namespace licytex {

void TBitmap32::CheckSize(std::int64_t width, std::int64_t height)
{
    // Dividing avoids an overflowing product, and width > 0 guards the division: at width 20000,
    // up to 13421 rows pass.
    if (width < 0 || height < 0 || (width > 0 && height > kMaxPixels / width))
        RefuseSize();
    PassRasterGate(width, height);
}

void TBitmap32::RefuseSize() { throw EImageError("Can't allocate the DIB handle"); }

void TBitmap32::SetSize(int width, int height) { Resize(width, height, true); }

void TBitmap32::SetSizeForOverwrite(int width, int height) { Resize(width, height, false); }

void TBitmap32::Resize(int width, int height, bool cleared)
{
    if (width == width_ && height == height_)
        return;
    CheckSize(width, height);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    try {
        if (cleared) {
            TPixels pixels(count, TColor32{0});
            // The old pixels are freed only after the swap, when the local vector goes.
            pixels_.swap(pixels);
        } else if (count <= pixels_.capacity()) {
            pixels_.resize(count);
        } else {
            TPixels pixels(count);
            pixels_.swap(pixels);
        }
    } catch (const std::bad_alloc&) {
        RefuseSize();
    }
    width_ = width;
    height_ = height;
}

void TBitmap32::Clear(TColor32 color) { std::fill(pixels_.begin(), pixels_.end(), color); }

}  // namespace licytex
