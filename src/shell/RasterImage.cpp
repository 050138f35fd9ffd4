/*
 * Sets the alphas in place, then moves the raster to the heap, where the image's cleanup function
 * deletes it once the last QImage sharing the pixels is gone.
 */
#include "shell/RasterImage.h"

namespace licytex {

QImage OpaqueImage(TBitmap32 raster)
{
    if (raster.Empty())
        return {};
    // Format_RGB32 wants every alpha at 255.
    for (std::size_t i = 0; i < raster.PixelCount(); ++i)
        raster.Bits()[i] |= kAlphaMask;
    auto* owned = new TBitmap32(std::move(raster));
    return QImage(
        reinterpret_cast<uchar*>(owned->Bits()), owned->Width(), owned->Height(), qsizetype(owned->Width()) * 4,
        QImage::Format_RGB32, [](void* bitmap) { delete static_cast<TBitmap32*>(bitmap); }, owned);
}

}  // namespace licytex
